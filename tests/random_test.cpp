// The seeded generator: RandomBelow stays in range with equal frequencies, RandomFraction has
// 53 bits, and a seed gives known first draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"

namespace {

void Seed(std::uint64_t seed) {
  SetRandomSeed(seed);
  SeedRandom();
}

TEST(RandomBelowTest, OfOneIsAlwaysZero) {
  Seed(1);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(RandomBelow(1), 0);
}

// Every value of [0, n) comes up about equally often: a chi-square test far from its limit.
TEST(RandomBelowTest, GivesEveryValueBelowNEquallyOften) {
  Seed(2);
  for (std::int16_t n : {2, 6, 10, 20, 25, 28, 100, 180, 200, 320, 32767}) {
    const int perValue = n > 1000 ? 4 : 2000;
    const long draws = static_cast<long>(n) * perValue;
    std::vector<long> counts(n);
    for (long i = 0; i < draws; ++i) {
      const std::int16_t r = RandomBelow(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
      ++counts[r];
    }
    double chiSquare = 0;
    for (long count : counts) chiSquare += std::pow(count - perValue, 2) / perValue;
    // Mean n - 1, deviation sqrt(2(n - 1)): six deviations is never reached by chance.
    EXPECT_LT(chiSquare, (n - 1) + 6 * std::sqrt(2.0 * (n - 1))) << "n = " << n;
  }
}

TEST(RandomBelowTest, OfTwoGivesZeroAndOneEquallyOften) {
  Seed(3);
  constexpr int Draws = 1'000'000;
  int ones = 0;
  for (int i = 0; i < Draws; ++i) ones += RandomBelow(2);
  EXPECT_NEAR(ones, Draws / 2, 5 * 500);  // five standard deviations
}

TEST(RandomFractionTest, IsAMultipleOf2ToTheMinus53InZeroToOne) {
  Seed(4);
  int lowBitSet = 0;
  double sum = 0;
  constexpr int Draws = 100000;
  for (int i = 0; i < Draws; ++i) {
    const Real r = RandomFraction();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    const Real scaled = std::ldexp(r, 53);
    ASSERT_EQ(scaled, std::floor(scaled));
    lowBitSet += std::fmod(scaled, 2.0) == 1.0;
    sum += r;
  }
  // The lowest of the 53 bits is as random as the others.
  EXPECT_NEAR(lowBitSet, Draws / 2, 5 * 158);
  EXPECT_NEAR(sum / Draws, 0.5, 0.005);
}

struct FirstDraws {
  std::uint64_t seed;
  std::uint32_t draws[4];
};

// The generator's first outputs for a few seeds, worked out apart from this code: a seed replays
// them, and one changed bit of the seed changes them all.
TEST(SeedTest, ASeedGivesItsKnownFirstDraws) {
  const std::vector<FirstDraws> cases = {
      {0, {0xe823a24e, 0x7a7ecbd9, 0x89fd6c06, 0xae646aa8}},
      {7, {0x4be788d7, 0xfa6ac9dc, 0x68ef91ea, 0xe32a3f28}},
      {8, {0x62e17732, 0xcc293bd7, 0x5245d3b6, 0x4f27cb34}},
      {1ULL << 63, {0x224ee823, 0xcbd9fa7e, 0x6c4689fd, 0x6ae8ae64}},
  };
  for (const FirstDraws& c : cases) {
    Seed(c.seed);
    for (const std::uint32_t expected : c.draws) EXPECT_EQ(NextRandom(), expected) << c.seed;
  }
}

}  // namespace
