// The start-up palette ramps and the two trigonometric tables of the show.
#include "scenes/tables.h"

#include <algorithm>
#include <numbers>

#include "display/display.h"
#include "display/real.h"

std::int16_t SinTable[256];
std::int16_t NegCosTable[256];

void ExtendRamp() {
  for (int i = 64; i <= 104; ++i) {
    std::uint8_t r, g, b;
    GetColor(i - 1, r, g, b);  // read back from the DAC, so the ramp follows whatever 63 holds
    SetColor(i, std::min(r + 1, 63), std::min(g + 1, 63), std::min(b + 1, 63));
  }
}

void InitPaletteAndTables() {
  // The four draws happen in exactly this order: a, b, then b anew and c.
  int a = RandomBelow(28);
  int b = RandomBelow(28);
  for (int j = 1; j <= 31; ++j) SetColor(j, a + j, b + j, j);

  b = RandomBelow(20);
  int c = RandomBelow(28);
  for (int j = 0; j <= 31; ++j) SetColor(32 + j, j, b + j, c + j);

  ExtendRamp();

  for (int i = 0; i < 256; ++i) NegCosTable[i] = Round(-std::cos(i * std::numbers::pi / 128) * 128);
  for (int i = 0; i < 256; ++i) SinTable[i] = Round(std::sin(i * std::numbers::pi / 128) * 128);
}
