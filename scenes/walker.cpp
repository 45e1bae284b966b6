// The walking figure shared by the scenes, and the logo laid along the left bar.
#include "scenes/walker.h"

#include "assets/art.h"

WalkerRecord Walker = {0, 0, 0};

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
  const std::uint8_t* frame = SpriteFrames[Walker.frame];
  for (int j = 0; j < SpriteHeight; ++j) {
    for (int i = 0; i < SpriteWidth; ++i) {
      const int x = originX + i;
      if (x <= xLow || x >= xHigh) continue;
      int column = i, row = j;
      if (orientation == Orientation::Mirrored) column = SpriteWidth - 1 - i;
      if (orientation == Orientation::UpsideDown) row = SpriteHeight - 1 - j;
      const std::uint8_t v = frame[column + SpriteWidth * row];
      if (v != SpriteTransparent) PutPixel(x, originY + j, v, page);
    }
  }
}

void OverlayLogo(Page page) {
  for (int r = 0; r < LogoHeight; ++r) {
    for (int c = 0; c < LogoWidth; ++c) {
      const std::uint8_t v = Logo[c + LogoWidth * r];
      if (v == 0) continue;
      // The colour underneath always comes from WorkPage, whichever page receives the logo.
      PutPixel(r + 6, 195 - c, GetPixel(r + 6, 195 - c, WorkPage) - v, page);
    }
  }
}
