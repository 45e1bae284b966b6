// Lines, rectangles and filled boxes, drawn into any page without clipping.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/display.h"

std::int16_t Sign(Real v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

namespace {

// A line along a row or a column: the stepping below then never leaves it, so the pixels are a
// plain run, the same whichever end it starts from. The title's bar alone is 42 such columns a
// frame, so they are written without the stepping.
void DrawStraightLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      int colour, Page page) {
  const std::int16_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int16_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::uint16_t first = PixelOffset("DrawLine", left, top);
  const std::uint16_t last = PixelOffset("DrawLine", right, bottom);
  const auto value = static_cast<std::uint8_t>(colour);
  if (top == bottom) {
    std::memset(page + first, value, last - first + 1u);
    return;
  }
  for (unsigned offset = first; offset <= last; offset += ScreenWidth) page[offset] = value;
}

}  // namespace

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
              Page page) {
  if (x1 == x2 || y1 == y2) {
    DrawStraightLine(x1, y1, x2, y2, colour, page);
    return;
  }
  const std::int16_t dx = x2 - x1;
  const std::int16_t dy = y2 - y1;
  const std::int16_t sx = Sign(dx);
  const std::int16_t sy = Sign(dy);
  // The diagonal step is (sx, sy); the straight step runs along the major axis, y on ties.
  std::int16_t straightX = 0, straightY = sy, longer = std::abs(dy), shorter = std::abs(dx);
  if (std::abs(dx) > std::abs(dy)) {
    straightX = sx;
    straightY = 0;
    longer = std::abs(dx);
    shorter = std::abs(dy);
  }
  std::int16_t error = longer / 2;
  std::int16_t x = x1, y = y1;
  for (std::int16_t i = 0; i <= longer; ++i) {
    PutPixel(x, y, colour, page);
    error += shorter;
    if (error < longer) {
      x += straightX;
      y += straightY;
    } else {
      error -= longer;
      x += sx;
      y += sy;
    }
  }
}

void DrawRectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
                   Page page) {
  DrawLine(x1, y1, x1, y2, colour, page);
  DrawLine(x1, y1, x2, y1, colour, page);
  DrawLine(x1, y2, x2, y2, colour, page);
  DrawLine(x2, y1, x2, y2, colour, page);
}

void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
             Page page) {
  const int width = x2 - x1 + 1;
  if (width <= 0) return;
  for (std::int16_t y = y1; y <= y2; ++y) {
#ifndef NDEBUG
    PixelOffset("FillBox", x2, y);  // the row's last byte is checked before anything is written
#endif
    // One block fill a row; a row running past x = 319 continues on the next row of the page.
    std::memset(page + PixelOffset("FillBox", x1, y), static_cast<std::uint8_t>(colour), width);
  }
}
