// What the tests of the opening scenes share besides tests/scene_test_support.h: the show started
// once with a watcher that sees every refresh, and small hand-made art for the buffers a scene
// reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "scenes/tables.h"
#include "tests/headless.h"
#include "tests/scene_test_support.h"

class RefreshWatcher final : public RefreshSink {
 public:
  std::function<void(const Screen&)> onRefresh;
  bool OnRefresh(std::int64_t, const Screen& screen) override {
    if (onRefresh) onRefresh(screen);
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return {}; }
};

inline RefreshWatcher& Watcher() {
  static RefreshWatcher watcher;
  return watcher;
}

// Once per test program: host, display layer, art buffers and the start-up palette, as the
// program frame does before its first scene.
inline void StartShow() {
  static const bool started = [] {
    StartHeadlessWithArt();
    InitPaletteAndTables();
    AddRefreshSink(&Watcher());
    return true;
  }();
  (void)started;
}

// Before a scene runs: the watcher idle, no key waiting or scripted, and the clock on a tick
// with every flip shown, so that the scene's first frame starts on a refresh.
inline void QuietHost() {
  Watcher().onRefresh = nullptr;
  SetKeyScript({});
  FlushKeys();
  WaitRetrace();
}

inline std::vector<std::uint8_t> PaletteSnapshot() {
  std::vector<std::uint8_t> palette(256 * 3);
  for (int i = 0; i < 256; ++i) GetColor(i, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  return palette;
}

// Every glyph a bevelled block of 10 × 19 cells: outline 1 around shades 2..5.
inline void MakeGlyphs() {
  for (int g = 1; g <= GlyphCount; ++g) {
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        std::uint8_t v = 0;
        if (c <= 9 && r >= 3 && r <= 21) {
          v = (c == 0 || c == 9 || r == 3 || r == 21) ? 1 : 2 + (c + r + g) % 4;
        }
        GlyphSet[g][r + GlyphRows * c] = v;
      }
    }
  }
}

// Stripes of the four logo values 0, 3, 6 and 9.
inline void MakeLogo() {
  for (int r = 0; r < LogoHeight; ++r) {
    for (int c = 0; c < LogoWidth; ++c) Logo[c + LogoWidth * r] = ((c / 4 + r / 3) % 4) * 3;
  }
}

// The value of frame pixel (i, j): no two columns or rows alike, 101 (transparent) among them,
// never 0 or 1.
inline std::uint8_t SpritePixel(int f, int i, int j) {
  return static_cast<std::uint8_t>((7 * i + 13 * j + 29 * f) % 250 + 2);
}

// Every frame alike when `sameFrames`, so that a drawing does not depend on the frame number.
inline void MakeSprites(bool sameFrames) {
  for (int f = 0; f < SpriteFrameCount; ++f) {
    for (int j = 0; j < SpriteHeight; ++j) {
      for (int i = 0; i < SpriteWidth; ++i) {
        SpriteFrames[f][i + SpriteWidth * j] = SpritePixel(sameFrames ? 0 : f, i, j);
      }
    }
  }
}

inline std::uint8_t& PictureAt(int column, int row) {
  return Picture[column + PictureWidth * row];
}

// The bar at the left edge: column x has colour 32 + min(x, 41 - x).
inline std::uint8_t BarColour(int x) {
  return static_cast<std::uint8_t>(32 + (x <= 20 ? x : 41 - x));
}
