// The headless host: a virtual clock and no screen, for recordings, frames and tests.
#pragma once

#include <memory>

#include "display/host.h"

std::unique_ptr<Host> MakeHeadlessHost();
