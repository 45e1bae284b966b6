// The DAC: 6-bit components read back exactly, the mode's default colours, and what a refresh
// shows of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/colours.h"
#include "tests/headless.h"

namespace {

using Colour = std::array<int, 3>;

// A palette holds three consecutive components for each entry, so entry 5 is read from elements 15
// to 17.
Colour ColourIn(const Palette& palette, int index) {
  return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// Reads the entry back through GetColor, so the tests compare what the DAC holds and not what was
// passed to SetColor.
Colour ColourOf(int index) {
  std::uint8_t r, g, b;
  GetColor(index, r, g, b);
  return {r, g, b};
}

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// environment and deletes it.
const auto* const Environment =
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadless>);

// The inputs are ints so that a case can pass values outside a component's range, such as -1 or
// 255.
struct WriteCase {
  int r, g, b;
  Colour stored;
};

TEST(DacTest, KeepsTheLowSixBitsOfEachComponent) {
  // Gives entries 6 and 8 their default colours, which the neighbour checks at the end rely on.
  SetGraphicsMode();
  // Only the value modulo 64 stays: 65 becomes 1, 191 = 2 * 64 + 63 becomes 63, and -1, all bits
  // set, becomes 63.
  const WriteCase cases[] = {
      {10, 20, 30, {10, 20, 30}},
      {64, 65, 255, {0, 1, 63}},
      {63, 0, 128, {63, 0, 0}},
      {-1, 127, 191, {63, 63, 63}},
  };
  for (const WriteCase& c : cases) {
    SetColor(7, c.r, c.g, c.b);
    EXPECT_EQ(ColourOf(7), c.stored) << "SetColor(7, " << c.r << ", " << c.g << ", " << c.b << ")";
  }
  EXPECT_EQ(ColourOf(6), (Colour{42, 21, 0}));  // its neighbours keep theirs
  EXPECT_EQ(ColourOf(8), (Colour{21, 21, 21}));
}

TEST(DacTest, TheModeSwitchLoadsTheDefaultColours) {
  // Two entries are changed first, so that finding their defaults again shows the switch rewrote
  // them.
  SetColor(0, 9, 9, 9);
  SetColor(200, 1, 2, 3);
  SetGraphicsMode();
  const std::pair<int, Colour> cases[] = {
      {0, {0, 0, 0}},    {1, {0, 0, 42}},    {6, {42, 21, 0}},    {15, {63, 63, 63}},
      {16, {0, 0, 0}},   {23, {24, 24, 24}}, {31, {63, 63, 63}},  {32, {0, 0, 63}},
      {36, {63, 0, 63}}, {40, {63, 0, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},
      {52, {0, 63, 63}}, {55, {0, 16, 63}},  {56, {31, 31, 63}},  {103, {45, 49, 63}},
      {104, {0, 0, 28}}, {105, {7, 0, 28}},  {128, {14, 14, 28}}, {175, {20, 22, 28}},
      {176, {0, 0, 16}}, {200, {8, 8, 16}},  {233, {16, 12, 11}}, {247, {11, 12, 16}},
      {248, {0, 0, 0}},  {255, {0, 0, 0}},
  };
  for (const auto& [index, colour] : cases) EXPECT_EQ(ColourOf(index), colour) << "entry " << index;
}

TEST(DacTest, SixBitsAreShownAsEightBits) {
  // Each expected value is the component times 4 plus its top two bits: 62 gives 248 + 3 = 251,
  // and 63 reaches the full 255.
  const int cases[][2] = {{0, 0}, {1, 4}, {21, 85}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandComponent(static_cast<std::uint8_t>(c[0])), c[1]) << "component " << c[0];
  }
}

TEST(DacTest, AWriteShowsFromTheNextRefreshOn) {
  SetGraphicsMode();
  Refreshes().Record({.screens = false, .palettes = true});
  SetColor(5, 1, 2, 3);
  WaitRetrace();
  SetColor(5, 4, 5, 6);
  SetColor(5, 7, 8, 9);  // only the colour standing at the tick is shown
  WaitRetrace();
  // No write precedes this refresh, so it must repeat 7, 8, 9.
  WaitRetrace();
  std::vector<Colour> shown;
  for (const Palette& palette : Refreshes().palettes) shown.push_back(ColourIn(palette, 5));
  // Comparing whole vectors also checks that three waits recorded exactly three palettes.
  EXPECT_EQ(shown, (std::vector<Colour>{{1, 2, 3}, {7, 8, 9}, {7, 8, 9}}));
}

}  // namespace
