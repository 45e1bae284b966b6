// Lines, rectangles and filled boxes, drawn into any page without clipping.
#include <cstdlib>
#include <cstring>

#include "display/display.h"

std::int16_t Sign(Real v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
              Page page) {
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
