// The web page's host (emscripten builds only).
#pragma once

#include <memory>

#include "display/host.h"

// With `virtualTime` its clock runs as the headless one.
std::unique_ptr<Host> MakeWebHost(bool virtualTime);
