// Stand-ins for the picture and the walker, so that the generator runs before they are painted:
// a plain gradient picture with a valid palette and a blocky walking figure.
#include <cmath>

#include "tools/artgen/artgen.h"

// The palette brightens with its index, so a pixel's brightness can be written straight out as a
// colour number.
PaintedPicture PaintPicture() {
  PaintedPicture picture;
  picture.palette[0] = {0, 0, 0};
  for (int i = 1; i < 151; ++i) {
    // Multiplying before dividing keeps the integer ramp even; the last entry, 63, 48, 40, sums to
    // 151, within the relief's limit of 159.
    picture.palette[i] = {static_cast<std::uint8_t>(63 * i / 150),
                          static_cast<std::uint8_t>(48 * i / 150),
                          static_cast<std::uint8_t>(8 + 32 * i / 150)};
  }
  picture.image = {168, 140, std::vector<std::uint8_t>(168 * 140)};
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 168; ++x) {
      const double dx = x - 110, dy = y - 50;
      const double sun = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / 30);
      // The cap keeps the colour within a byte, 106 + 149 = 255; the bottom row, beyond the sun's
      // reach, gets 0.15 and so 106 + 22 = 128.
      const double level = std::min(1.0, 0.15 + 0.7 * (139 - y) / 139.0 + sun);
      picture.image.at(x, y) = static_cast<std::uint8_t>(106 + std::lround(level * 149));
    }
  }
  return picture;
}

std::vector<IndexedImage> PaintWalker() {
  std::vector<IndexedImage> frames;
  for (int f = 0; f < 36; ++f) {
    IndexedImage frame{20, 28, std::vector<std::uint8_t>(20 * 28, 2)};
    // Both corners are inclusive, and later boxes overwrite earlier ones.
    auto box = [&frame](int x1, int y1, int x2, int y2, std::uint8_t colour) {
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) frame.at(x, y) = colour;
      }
    };
    // One swing lasts 18 frames, so 36 loop without a jump; at f = 4 it is 3, putting the legs at
    // columns 11..13 and 7..9.
    const int swing = static_cast<int>(std::lround(3 * std::sin(f * 2 * M_PI / 18)));
    box(8, 0, 12, 1, 0);
    box(8, 2, 12, 5, 5);
    box(7, 6, 13, 14, 4);
    box(8, 15, 12, 16, 1);
    box(8 + swing, 17, 10 + swing, 25, 3);
    box(10 - swing, 17, 12 - swing, 25, 3);
    box(8 + swing, 26, 11 + swing, 27, 0);
    box(10 - swing, 26, 13 - swing, 27, 0);
    frames.push_back(frame);
  }
  return frames;
}
