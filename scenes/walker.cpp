// The walking figure shared by the scenes, and the bar down the left edge with the logo along it.
#include "scenes/walker.h"

#include <algorithm>
#include <cstring>

#include "assets/art.h"
#include "display/machine_state.h"

WalkerRecord Walker = {0, 0, 0};

namespace {

const KeptState Kept(Walker);

}  // namespace

void SetWalkerColours() {
  SetColor(99, 0, 0, 0);
  SetColor(100, 32, 16, 0);
  SetColor(102, 8, 8, 48);
  SetColor(103, 54, 54, 48);
  SetColor(104, 63, 48, 40);
}

void AdvanceWalker() {
  Walker.frame = static_cast<std::int16_t>(Walker.frame + RandomBelow(2) + 1);
  // The cycle always restarts at 0: frame 34 is followed by 35 or 0, never by 1.
  if (Walker.frame > 35) Walker.frame = 0;
}

void DrawWalker(std::int16_t originX, std::int16_t originY, Orientation orientation,
                std::int16_t xLow, std::int16_t xHigh, Page page) {
  // The columns inside the bounds, worked out once instead of tested at every pixel.
  const int firstColumn = std::max(0, xLow + 1 - originX);
  const int lastColumn = std::min(SpriteWidth - 1, xHigh - 1 - originX);
  if (firstColumn > lastColumn) return;
  const std::uint8_t* frame = SpriteFrames[Walker.frame];
  const bool mirrored = orientation == Orientation::Mirrored;
  for (int j = 0; j < SpriteHeight; ++j) {
    const int row = orientation == Orientation::UpsideDown ? SpriteHeight - 1 - j : j;
    const std::uint8_t* pixels = frame + SpriteWidth * row;
    for (int i = firstColumn; i <= lastColumn; ++i) {
      const std::uint8_t v = pixels[mirrored ? SpriteWidth - 1 - i : i];
      if (v != SpriteTransparent) PutPixel(originX + i, originY + j, v, page);
    }
  }
}

void DrawBar(Page page) {
  // Its 42 columns, lines from top to bottom, make the same 42 bytes on every row: column i and
  // column 41 - i have colour 32 + i. Written a row at a time.
  std::uint8_t row[42];
  for (int i = 0; i <= 20; ++i) row[i] = row[41 - i] = static_cast<std::uint8_t>(32 + i);
  for (std::int16_t y = 0; y < ScreenHeight; ++y) {
    std::memcpy(page + PixelOffset("DrawBar", 0, y), row, sizeof row);
  }
}

void OverlayLogo(Page page) {
  const Page under = WorkPage;  // kept in a register across the writes
  const std::uint8_t* logo = Logo;
  for (int r = 0; r < LogoHeight; ++r) {
    for (int c = 0; c < LogoWidth; ++c) {
      const std::uint8_t v = logo[c + LogoWidth * r];
      if (v == 0) continue;
      // The colour underneath always comes from WorkPage, whichever page receives the logo.
      PutPixel(r + 6, 195 - c, GetPixel(r + 6, 195 - c, under) - v, page);
    }
  }
}
