// Proportional, shaded text in the show's font.
#include "text/text.h"

#include <algorithm>

namespace {

bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

void DrawGlyph(int glyph, std::int16_t pen, std::int16_t y, const TextStyle& style, Page page) {
  const std::uint8_t* cells = GlyphSet[glyph];
  const std::uint8_t mode = style.bytes[0];
  // The rows of the cell that lie on the page, worked out once for the glyph.
  const int firstRow = std::max(0, -y);
  const int lastRow = std::min(GlyphRows - 1, ScreenHeight - 1 - y);
  for (int c = 0; c < GlyphColumns; ++c) {
    const int X = pen + c;
    if (X < 0 || X >= ScreenWidth) continue;
    for (int r = firstRow; r <= lastRow; ++r) {
      const int Y = y + r;
      const std::uint8_t v = cells[r + GlyphRows * c];
      if (v == 0) continue;
      if (mode == 0) {
        PutPixel(X, Y, GetPixel(X, Y, page) + 2 * v, page);
      } else if (mode == 1) {
        PutPixel(X, Y, GetPixel(X, Y, page) - 4 * v, page);
      } else if (v <= 5) {
        PutPixel(X, Y, style.bytes[v - 1], page);
      }
      // A value of 6 has no colour in a style of the colour mode; it is left undrawn.
    }
  }
}

}  // namespace

int GlyphIndex(char character) {
  if (character >= 'a' && character <= 'z') return character - 96;
  if (character >= 'A' && character <= 'Z') return character - 38;
  if (character >= '0' && character <= '9') return character + 5;
  switch (character) {
    case '.':
      return 63;
    case ',':
      return 64;
    case ':':
      return 65;
    case ';':
      return 66;
    case '?':
      return 67;
    case '!':
      return 68;
    default:
      return 0;
  }
}

void DrawText(std::string_view text, std::int16_t x, std::int16_t y, const TextStyle& style,
              Page page) {
  std::int16_t pen = x;
  for (const char character : text) {
    if (character == 'i') pen += 2;
    // A space, and any character the font lacks, draws nothing.
    if (const int glyph = GlyphIndex(character); glyph != 0) DrawGlyph(glyph, pen, y, style, page);
    pen += 10;
    if (character == 'i') pen -= 4;
    if (IsCapital(character)) pen += 3;
    if (character == 'M' || character == 'W' || character == 'm' || character == 'w') pen += 5;
  }
}
