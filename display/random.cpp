// The seed of the show's random numbers: a fixed one, or the time of day. The draws themselves
// are inline in display.h.
#include <chrono>
#include <optional>

#include "display/display.h"
#include "display/host.h"

std::uint64_t RandomState = 0;

namespace {

std::optional<std::uint64_t> FixedSeed;

}  // namespace

void SetRandomSeed(std::uint64_t seed) {
  FixedSeed = seed;
}

void SeedRandom() {
  const std::uint64_t seed =
      FixedSeed
          ? *FixedSeed
          : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  RandomState = 0;
  NextRandom();
  RandomState += seed;
  NextRandom();
}
