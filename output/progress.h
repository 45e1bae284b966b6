// Progress of a long headless run, for a person at a terminal: one line on stderr, rewritten in
// place, with the refresh, the show time, the share of the part done, the speed against real
// time and the time left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "display/host.h"

// Shows the progress of refreshes first..last on `terminal` about ten times a second and at the
// last refresh; Finish ends the line.
std::unique_ptr<RefreshSink> MakeProgress(std::FILE* terminal, std::int64_t first,
                                          std::int64_t last);
