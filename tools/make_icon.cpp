// Draws the program's icon at build time from the built-in art: the walking figure in its widest
// stride, enlarged with sharp pixels at the monitor's 4:3 shape, on a transparent square.
// Usage: make_icon SIZE FILE.png
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/colours.h"
#include "output/png_writer.h"
#include "scenes/tables.h"
#include "scenes/walker.h"

namespace {

int Opaque(const std::uint8_t* frame) {
  int count = 0;
  for (int i = 0; i < SpriteBytes; ++i) count += frame[i] != SpriteTransparent;
  return count;
}

// The frame that covers the most pixels; the first of them on a tie.
const std::uint8_t* WidestFrame() {
  const std::uint8_t* widest = SpriteFrames[0];
  for (const std::uint8_t* frame : SpriteFrames) {
    if (Opaque(frame) > Opaque(widest)) widest = frame;
  }
  return widest;
}

// Red, green, blue and alpha of size × size pixels. A pixel of the figure becomes a block of
// across × down device pixels, 1.2 times as tall as wide as on the VGA monitor, and the figure's
// drawn pixels stand centred with a small margin.
std::vector<std::uint8_t> DrawIcon(const std::uint8_t* frame, int size) {
  int first = SpriteWidth, last = -1, top = SpriteHeight, bottom = -1;
  for (int j = 0; j < SpriteHeight; ++j) {
    for (int i = 0; i < SpriteWidth; ++i) {
      if (frame[i + SpriteWidth * j] == SpriteTransparent) continue;
      first = std::min(first, i);
      last = std::max(last, i);
      top = std::min(top, j);
      bottom = std::max(bottom, j);
    }
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  if (last < 0) return rgba;
  const int width = last - first + 1;
  const int height = bottom - top + 1;
  const int room = size * 15 / 16;
  const int across = std::max(1, std::min(room / width, room * 5 / (height * 6)));
  const int down = std::max(1, (across * 6 + 2) / 5);
  const int left = (size - width * across) / 2;
  const int up = (size - height * down) / 2;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const std::uint8_t value = frame[first + i + SpriteWidth * (top + j)];
      if (value == SpriteTransparent) continue;
      std::uint8_t colour[3];
      GetColor(value, colour[0], colour[1], colour[2]);
      for (int y = up + j * down; y < up + (j + 1) * down; ++y) {
        for (int x = left + i * across; x < left + (i + 1) * across; ++x) {
          if (x < 0 || y < 0 || x >= size || y >= size) continue;
          std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
          for (int c = 0; c < 3; ++c) pixel[c] = ExpandComponent(colour[c]);
          pixel[3] = 255;
        }
      }
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fputs("usage: make_icon SIZE FILE.png (SIZE 16..1024)\n", stderr);
    return 2;
  }
  auto host = MakeHeadlessHost();
  UseHost(host.get());
  InitDisplayLayer();
  InitArt();
  InitPaletteAndTables();
  SetWalkerColours();  // the colours the title scene gives the figure
  std::string problem;
  if (!WriteRgbaPng(argv[2], size, size, DrawIcon(WidestFrame(), size).data(), problem)) {
    std::fprintf(stderr, "make_icon: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
