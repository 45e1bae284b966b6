// The time of day as a seed.
#include "app/seed.h"

#include <chrono>

std::uint64_t TimeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
