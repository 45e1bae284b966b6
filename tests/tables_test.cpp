// The real-number conversions, the two trigonometric tables and the start-up palette ramps.
#include "scenes/tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "display/display.h"
#include "display/host.h"
#include "display/real.h"
#include "display/setup.h"
#include "tests/headless.h"

namespace {

using Colour = std::array<int, 3>;

// Reads one palette entry back as ints, so expected values built from int sums such as a + 31 fit
// in a Colour's braces without narrowing.
Colour ColourOf(int index) {
  std::uint8_t r, g, b;
  GetColor(index, r, g, b);
  return {r, g, b};
}

// Sets the headless display and its graphics mode up once, before the first test runs, since the
// tests read and write palette entries.
class TablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartHeadless();
    SetGraphicsMode();
  }
};
// Registered during static initialisation, ahead of the test run; googletest takes ownership of
// the object and deletes it.
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);

struct ConversionCase {
  Real v;
  std::int16_t round;
  std::int16_t trunc;
};

TEST(RealTest, RoundsHalvesAwayFromZeroAndTruncatesTowardZero) {
  // 0.49999999999999994 is the largest double below a half: adding 0.5 and truncating would give
  // 1, so a Round built that way fails here.
  const ConversionCase cases[] = {
      {2.5, 3, 2},    {-2.5, -3, -2},    {-90.5097, -91, -90}, {2.7, 3, 2},
      {-2.7, -3, -2}, {0.5, 1, 0},       {-0.5, -1, 0},        {0.49999999999999994, 0, 0},
      {-0.0, 0, 0},   {127.5, 128, 127}, {-127.5, -128, -127}, {32767.4, 32767, 32767},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(Round(c.v), c.round) << "Round(" << c.v << ")";
    EXPECT_EQ(Trunc(c.v), c.trunc) << "Trunc(" << c.v << ")";
  }
}

struct TableEntry {
  int i;
  std::int16_t value;
};

TEST(TrigTablesTest, HoldTheListedValues) {
  InitPaletteAndTables();
  // The values fit 128 * sin(2 * pi * i / 256), rounded: i = 32 gives 90.51, hence 91, and i = 224
  // gives -90.51, hence -91.
  const TableEntry sines[] = {{0, 0},    {1, 3},   {16, 49},    {32, 91},   {48, 118},
                              {64, 128}, {128, 0}, {192, -128}, {224, -91}, {255, -3}};
  for (const TableEntry& e : sines) EXPECT_EQ(SinTable[e.i], e.value) << "SinTable[" << e.i << "]";
  const TableEntry negCosines[] = {{0, -128}, {32, -91}, {64, 0}, {128, 128}, {192, 0}};
  for (const TableEntry& e : negCosines) {
    EXPECT_EQ(NegCosTable[e.i], e.value) << "NegCosTable[" << e.i << "]";
  }
}

TEST(TrigTablesTest, NegCosIsTheSineAQuarterTurnBack) {
  InitPaletteAndTables();
  for (int i = 0; i < 256; ++i) {
    // Adding 256 keeps the index from going negative: i = 0 reads SinTable[192], which is -128.
    EXPECT_EQ(NegCosTable[i], SinTable[(i - 64 + 256) % 256]) << "i = " << i;
    EXPECT_GE(SinTable[i], -128);
    EXPECT_LE(SinTable[i], 128);
  }
}

// The first seed whose first four draws of the start-up ramps satisfy `wanted`; the ramps are
// then run from that seed, so the draws themselves and their order are what is tested.
std::uint64_t SeedWhoseDrawsAre(const std::function<bool(int, int, int, int)>& wanted) {
  // The search has no upper bound, so `wanted` must be satisfiable within the ranges below, or the
  // loop never ends.
  for (std::uint64_t seed = 0;; ++seed) {
    SetRandomSeed(seed);
    SeedRandom();
    // The order and the limits must match the draws of InitPaletteAndTables, or the seed found
    // gives other tints there.
    const int a = RandomBelow(28);
    const int b = RandomBelow(28);
    const int b2 = RandomBelow(20);
    const int c = RandomBelow(28);
    if (wanted(a, b, b2, c)) return seed;
  }
}

void RunRampsFrom(std::uint64_t seed) {
  SetRandomSeed(seed);
  SeedRandom();
  InitPaletteAndTables();
}

struct EntryCase {
  int index;
  Colour colour;
};

TEST(RampsTest, FirstRampWithNoTint) {
  RunRampsFrom(SeedWhoseDrawsAre([](int a, int b, int, int) { return a == 0 && b == 0; }));
  const EntryCase cases[] = {{1, {1, 1, 1}}, {2, {2, 2, 2}}, {31, {31, 31, 31}}};
  for (const EntryCase& c : cases) EXPECT_EQ(ColourOf(c.index), c.colour) << "entry " << c.index;
}

TEST(RampsTest, SecondRampAndItsExtensionWithGreenAndBlueTints) {
  RunRampsFrom(SeedWhoseDrawsAre([](int, int, int b, int c) { return b == 19 && c == 27; }));
  // Entry 32 + k is {k, 19 + k, 27 + k}, each capped at 63: at 68, k = 36 brings blue to 63, and
  // at 69 it would be 64 and stays 63. Red, without a tint, gets there last, at 95.
  const EntryCase cases[] = {{32, {0, 19, 27}},  {63, {31, 50, 58}}, {64, {32, 51, 59}},
                             {68, {36, 55, 63}}, {69, {37, 56, 63}}, {94, {62, 63, 63}}};
  for (const EntryCase& c : cases) EXPECT_EQ(ColourOf(c.index), c.colour) << "entry " << c.index;
  for (int i = 95; i <= 104; ++i) EXPECT_EQ(ColourOf(i), (Colour{63, 63, 63})) << "entry " << i;
}

TEST(RampsTest, TintsComeFromTheFourDrawsInOrder) {
  for (std::uint64_t seed : {2u, 3u, 5u, 8u}) {
    SetRandomSeed(seed);
    SeedRandom();
    // Declarators in one declaration are initialised left to right, so the draws happen in the
    // order written.
    const int a = RandomBelow(28), b = RandomBelow(28), b2 = RandomBelow(20), c = RandomBelow(28);
    RunRampsFrom(seed);
    EXPECT_EQ(ColourOf(1), (Colour{a + 1, b + 1, 1})) << "seed " << seed;
    // No cap is needed in these sums: the largest tint, 27, plus 31 is 58, below 63.
    EXPECT_EQ(ColourOf(31), (Colour{a + 31, b + 31, 31})) << "seed " << seed;
    EXPECT_EQ(ColourOf(32), (Colour{0, b2, c})) << "seed " << seed;
    EXPECT_EQ(ColourOf(63), (Colour{31, b2 + 31, c + 31})) << "seed " << seed;
  }
}

TEST(RampsTest, LeaveBlackAndTheDefaultColoursAboveTheRamps) {
  SetGraphicsMode();
  Colour defaults[256];
  // Taken before the ramps run, so the last loop shows that entries from 105 up are left as they
  // were.
  for (int i = 0; i < 256; ++i) defaults[i] = ColourOf(i);
  RunRampsFrom(7);
  EXPECT_EQ(ColourOf(0), (Colour{0, 0, 0}));
  for (int i = 105; i < 256; ++i) EXPECT_EQ(ColourOf(i), defaults[i]) << "entry " << i;
}

TEST(ExtendRampTest, FromWhiteIsAllWhite) {
  SetColor(63, 63, 63, 63);
  // Filled with another colour first, so that white left by an earlier test can't make this one
  // pass.
  for (int i = 64; i <= 104; ++i) SetColor(i, 1, 2, 3);
  ExtendRamp();
  for (int i = 64; i <= 104; ++i) EXPECT_EQ(ColourOf(i), (Colour{63, 63, 63})) << "entry " << i;
}

TEST(ExtendRampTest, ReadsEntry63BackFromTheDacAndCapsEachComponent) {
  // 70 keeps its low 6 bits in the DAC: the ramp starts from the stored 6, not from 70.
  SetColor(63, 70, 0, 61);
  ExtendRamp();
  // Entry 63 + n is {6 + n, n, 61 + n}, capped at 63: n = 41 gives {47, 41, 63} at 104, the last
  // entry of the ramp.
  const EntryCase cases[] = {
      {64, {7, 1, 62}}, {65, {8, 2, 63}}, {66, {9, 3, 63}}, {104, {47, 41, 63}}};
  for (const EntryCase& c : cases) EXPECT_EQ(ColourOf(c.index), c.colour) << "entry " << c.index;
}

}  // namespace
