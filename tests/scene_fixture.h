// What the scene tests share: the show started once on the headless host with the program's
// refresh recorder, the times of the retrace ticks for key scripts, image comparisons, and small
// hand-made art for the buffers a scene reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/heap.h"
#include "display/host.h"
#include "display/setup.h"
#include "scenes/tables.h"
#include "tests/headless.h"
#include "tests/refresh_recorder.h"

// The start-up of the show, once per test program: display layer, art, ramps and tables, with
// room in the heap for a scene to run more than once. The recorder is idle until a test records.
inline RefreshRecorder& StartShow() {
  static const bool started = [] {
    SetHeapCapacity(4 << 20);
    StartHeadlessWithArt();
    InitPaletteAndTables();
    return true;
  }();
  (void)started;
  return Refreshes();
}

// Lets a pending flip be shown, so the scene's first flip needs no extra refresh.
inline void SettleScreen() {
  WaitRetrace();
}

// Before a scene runs: the recorder idle, no key waiting or scripted, and the clock on a tick
// with every flip shown, so that the scene's first frame starts on a refresh.
inline void QuietHost() {
  Refreshes().Stop();
  Refreshes().onRefresh = nullptr;
  SetKeyScript({});
  FlushKeys();
  SettleScreen();
}

// Restarts the random generator, for a scene run that can be replayed draw by draw.
inline void Reseed(std::uint64_t seed) {
  SetRandomSeed(seed);
  SeedRandom();
}

// The show time of refresh k: k refresh periods after the graphics mode was set.
inline ShowTime TickTime(std::int64_t refresh) {
  return refresh * RefreshPeriod;
}

// A key press during frame `frame` of a scene that began right after refresh `start` and whose
// frames each wait for one retrace: half a period after the tick that began that frame.
inline ShowTime DuringFrame(std::int64_t start, int frame) {
  return TickTime(start + frame - 1) + RefreshPeriod / 2;
}

// Writes a page without a flip, so no refresh is owed for it.
inline void Fill(Page page, const Image& image) {
  std::memcpy(page, image.data(), PageBytes);
}

inline std::uint8_t At(const Image& image, int x, int y) {
  return image[320 * y + x];
}

// Two images alike, or where the first difference lies and how many pixels differ.
inline ::testing::AssertionResult SameImage(const Image& actual, const Image& expected) {
  int differences = 0, first = -1;
  for (int n = 0; n < PageBytes; ++n) {
    if (actual[n] == expected[n]) continue;
    if (first < 0) first = n;
    ++differences;
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differences << " pixels differ, the first at (" << first % 320 << ", " << first / 320
         << "): " << int{actual[first]} << " instead of " << int{expected[first]};
}

inline Palette PaletteSnapshot() {
  Palette palette(PaletteBytes);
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
