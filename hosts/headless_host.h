// The headless host: no screen and no pacing, for recordings, frames and tests.
#pragma once

#include <memory>

#include "display/host.h"

std::unique_ptr<Host> MakeHeadlessHost();
