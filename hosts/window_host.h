// The window host (SDL2): the show in a window at the 4:3 shape of a VGA monitor.
#pragma once

#include <memory>
#include <string>

#include "display/host.h"

// Null, with the reason in `problem`, when no window can be opened here.
std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings, std::string& problem);
