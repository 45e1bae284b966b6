// The BIOS default palette of mode 13h, which SetGraphicsMode loads.
#include <cstring>

#include "display/machine.h"

namespace {

constexpr std::uint8_t TextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr std::uint8_t GreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Nine runs of 24 hues from entry 32 on, each with its five levels L0 < L1 < L2 < L3 < L4.
constexpr std::uint8_t RunLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// The walk blue → magenta → red → yellow → green → cyan → back towards blue, as level numbers.
constexpr std::uint8_t HueWalk[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

}  // namespace

void LoadDefaultPalette() {
  std::memcpy(Dac, TextColours, sizeof TextColours);
  for (int i = 0; i < 16; ++i) {
    for (int k = 0; k < 3; ++k) Dac[3 * (16 + i) + k] = GreyRamp[i];
  }
  for (int run = 0; run < 9; ++run) {
    for (int hue = 0; hue < 24; ++hue) {
      for (int k = 0; k < 3; ++k) {
        Dac[3 * (32 + 24 * run + hue) + k] = RunLevels[run][HueWalk[hue][k]];
      }
    }
  }
  std::memset(Dac + 3 * 248, 0, 3 * 8);
}
