// The seed of a run where none is asked for: the time of day, as a PC's clock would give it.
#pragma once

#include <cstdint>

std::uint64_t TimeOfDaySeed();
