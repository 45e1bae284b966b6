// The show of a run's options, and the time of day as a seed.
#include "app/seed.h"

#include <chrono>
#include <cstdint>

namespace {

std::uint64_t TimeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

ShowSetup ShowSetupOf(const Options& options) {
  ShowSetup setup;
  setup.seed = options.seed ? *options.seed : TimeOfDaySeed();
  setup.keys = options.keys;
  setup.heap = options.heap;
  return setup;
}
