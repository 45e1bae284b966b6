// The art generator: paints the show's font, picture, logo and walker, packs them into the
// show's stream formats and writes them as C++ source under assets/. The sizes of the art are
// the show's own, from assets/art.h.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/art.h"

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 74 glyph cells of 16 × 27 side by side (1184 × 27): column c, row r of glyph g at
// x = 16·(g − 1) + c, y = r. Values: 0 background, 1..4 stream shades. Cells 69..74 blank.
IndexedImage RenderFont();

// 192 × 30, values 0, 3, 6, 9: the title's letters lying along the 192 columns.
IndexedImage PaintLogo();

// 168 × 140, values 0 (unpainted) or 105..255; colour 105 black, colour 147 a mid-tone.
struct PaintedPicture {
  IndexedImage image;
  // Colour 105 + i: r, g, b, each 0..63.
  std::array<std::array<std::uint8_t, 3>, PictureColourCount> palette;
};
PaintedPicture PaintPicture();

// 36 frames of 20 × 28, stored colours 0 black, 1 brown, 2 transparent, 3 blue, 4 light grey,
// 5 skin: a figure walking to the right, one full walk cycle.
std::vector<IndexedImage> PaintWalker();

// A painter that cannot go on (no FreeType, no font file): artgen writes nothing and says why.
struct ArtgenFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] inline void Fatal(const std::string& message) {
  throw ArtgenFailure(message);
}
