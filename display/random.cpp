// The seed of the show's random numbers. The program picks it (a fixed one, or the time of day)
// and sets it before the show; the draws themselves are inline in display.h.
#include "display/display.h"
#include "display/machine.h"
#include "display/setup.h"

std::uint64_t RandomState = 0;

namespace {

std::uint64_t Seed = 0;

}  // namespace

void SetRandomSeed(std::uint64_t seed) {
  Seed = seed;
}

void SeedRandom() {
  RandomState = 0;
  NextRandom();
  RandomState += Seed;
  NextRandom();
}

std::uint64_t RandomSeed() {
  return Seed;
}
