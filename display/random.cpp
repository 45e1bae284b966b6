// The show's random numbers: PCG32 (O'Neill's permuted congruential generator, XSH RR variant),
// 64 bits of state, so that a seed replays the same run on every machine and standard library.
#include <chrono>
#include <optional>

#include "display/display.h"
#include "display/host.h"

namespace {

constexpr std::uint64_t Multiplier = 6364136223846793005ULL;
constexpr std::uint64_t Increment = 1442695040888963407ULL;

std::uint64_t State = 0;
std::optional<std::uint64_t> FixedSeed;

std::uint32_t NextRandom() {
  const std::uint64_t old = State;
  State = old * Multiplier + Increment;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<std::uint32_t>(old >> 59);
  return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

}  // namespace

void SetRandomSeed(std::uint64_t seed) { FixedSeed = seed; }

void SeedRandom() {
  const std::uint64_t seed =
      FixedSeed ? *FixedSeed
                : static_cast<std::uint64_t>(
                      std::chrono::system_clock::now().time_since_epoch().count());
  State = 0;
  NextRandom();
  State += seed;
  NextRandom();
}

std::int16_t RandomBelow(std::int16_t n) {
  // Draws below 2^32 mod n are thrown away, so every result is equally likely.
  const auto range = static_cast<std::uint32_t>(n);
  const std::uint32_t threshold = (0u - range) % range;
  for (;;) {
    const std::uint32_t r = NextRandom();
    if (r >= threshold) return static_cast<std::int16_t>(r % range);
  }
}

Real RandomFraction() {
  // 27 high bits, then 26 more: a multiple of 2^-53 in [0, 1).
  const std::uint64_t high = NextRandom() >> 5;
  const std::uint64_t low = NextRandom() >> 6;
  return static_cast<Real>((high << 26) | low) / 9007199254740992.0;
}
