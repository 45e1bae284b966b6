// The show's font: DejaVu Sans Bold rasterised with FreeType, condensed to the widths that the
// renderer's advances leave, hand-tuned where a glyph reads badly at this size, and shaded as a
// bevel lit from the upper left.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/artgen/artgen.h"

namespace {

constexpr const char* FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int BaseRow = 21;    // the lowest shaded row of letters without descenders
constexpr int CapHeight = 16;  // rows 6..21
constexpr int LowestRow = 26;  // descenders and tails end here at the latest
constexpr int Bold = 48;       // strokes 3/4 of a pixel wider, in 1/64 pixel

// The characters in glyph order, glyph 1 first.
const std::string Characters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;?!";

// A glyph's shape: which cells of the 16 × 27 cell the letter covers, before shading.
struct Mask {
  bool cells[GlyphColumns][GlyphRows] = {};
  bool at(int c, int r) const {
    return c >= 0 && c < GlyphColumns && r >= 0 && r < GlyphRows && cells[c][r];
  }
};

// The widest body each character may have. The outline adds a column on either side, so the
// finished glyph is one or two columns wider than the renderer's advance and neighbours share
// their outline columns.
int BodyWidth(char ch) {
  if (ch == 'M' || ch == 'W') return 14;
  if (ch == 'm' || ch == 'w') return 13;
  if (ch >= 'A' && ch <= 'Z') return 12;
  if (ch == 'f' || ch == 't' || ch == 'r') return 8;
  return 9;
}

struct Rasteriser {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int height = 0;  // pixel height of the em that gives capitals of CapHeight rows

  Rasteriser() {
    if (FT_Init_FreeType(&library) != 0) Fatal("FreeType does not start");
    if (FT_New_Face(library, FontFile, 0, &face) != 0) {
      Fatal(std::string("cannot load ") + FontFile + " (Debian package fonts-dejavu-core)");
    }
    for (height = 16; height < 40; ++height) {
      if (Render('H', height * 64, height).rows >= CapHeight) break;
    }
  }
  ~Rasteriser() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  // The character with an em of width/64 by emHeight pixels, hinted, its strokes widened by
  // `bold`/64 pixels so that stems keep three columns when condensed, rendered in one bit.
  const FT_Bitmap& Render(char ch, int width, int emHeight, int bold = 0) {
    if (FT_Set_Char_Size(face, width, emHeight * 64, 72, 72) != 0 ||
        FT_Load_Char(face, static_cast<unsigned char>(ch),
                     FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Outline_EmboldenXY(&face->glyph->outline, bold, 0) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
      Fatal(std::string("FreeType cannot render '") + ch + "'");
    }
    return face->glyph->bitmap;
  }

  // The character condensed until its body fits BodyWidth, its left edge on column 1 and its
  // base line on row BaseRow.
  Mask Shape(char ch) {
    const int widest = BodyWidth(ch);
    for (int width = height * 64; width >= height * 16; width -= 8) {
      const FT_Bitmap& bitmap = Render(ch, width, height, Bold);
      if (static_cast<int>(bitmap.width) > widest) continue;
      Mask mask;
      const int top = BaseRow + 1 - face->glyph->bitmap_top;
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
          const bool ink = (bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1;
          const int c = 1 + static_cast<int>(x), r = top + static_cast<int>(y);
          if (ink && c < GlyphColumns && r >= 1 && r <= LowestRow) mask.cells[c][r] = true;
        }
      }
      return mask;
    }
    Fatal(std::string("'") + ch + "' does not condense to its width");
  }
};

// Glyphs drawn by hand where the rasterised letter reads badly at this size: "i" is a plain stem
// that sits midway between its neighbours (the renderer draws it 2 columns right and advances 8),
// "l", "j", "I" and "J" get slab serifs so that they fill their advance instead of leaving holes
// in a word, and the letters with steep diagonals get clean strokes. A row is the cell row
// given first, '#' is body.
struct HandGlyph {
  char ch;
  int firstRow;
  std::vector<const char*> rows;
};

// clang-format off
const std::vector<HandGlyph> HandGlyphs = {
    {'i', 5, {
        ".###",
        ".###",
        ".###",
        "",
        "",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
        ".###",
    }},
    {'j', 5, {
        "....###",
        "....###",
        "....###",
        "",
        "",
        "..#####",
        "..#####",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "....###",
        "...####",
        ".#####",
        ".####",
    }},
    {'l', 5, {
        ".#####",
        ".#####",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        "...###",
        ".#######",
        ".#######",
    }},
    {'I', 6, {
        ".##########",
        ".##########",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        "....####",
        ".##########",
        ".##########",
    }},
    {'J', 6, {
        "...########",
        "...########",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        "......####",
        ".###..####",
        ".###..####",
        "..########",
        "...######",
    }},
    {'0', 6, {
        "...#####",
        "..#######",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        ".###...###",
        "..#######",
        "...#####",
    }},
    {'4', 6, {
        ".....####",
        "....#####",
        "....#####",
        "...######",
        "...######",
        "..###.###",
        "..###.###",
        ".###..###",
        ".###..###",
        ".#########",
        ".#########",
        "......###",
        "......###",
        "......###",
        "......###",
        "......###",
    }},
    {'M', 6, {
        ".###........###",
        ".####......####",
        ".#####....#####",
        ".######..######",
        ".###.######.###",
        ".###..####..###",
        ".###...##...###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
    }},
    {'W', 6, {
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###........###",
        ".###...##...###",
        ".###..####..###",
        ".###.######.###",
        ".######..######",
        ".#####....#####",
        ".####......####",
        ".###........###",
        ".##..........##",
    }},
    {'N', 6, {
        ".###......###",
        ".####.....###",
        ".#####....###",
        ".######...###",
        ".###.##...###",
        ".###.###..###",
        ".###..##..###",
        ".###..###.###",
        ".###...##.###",
        ".###...######",
        ".###....#####",
        ".###....#####",
        ".###.....####",
        ".###......###",
        ".###......###",
        ".###......###",
    }},
};
// clang-format on

bool HandDrawn(char ch, Mask& mask) {
  for (const HandGlyph& hand : HandGlyphs) {
    if (hand.ch != ch) continue;
    for (std::size_t k = 0; k < hand.rows.size(); ++k) {
      for (int c = 0; hand.rows[k][c] != '\0'; ++c) {
        mask.cells[c][hand.firstRow + static_cast<int>(k)] = hand.rows[k][c] == '#';
      }
    }
    return true;
  }
  return false;
}

// Strokes of one or two columns, which condensing leaves on diagonals and curves, are widened
// to three to the right, as long as a column of background stays before the next stroke.
void Thicken(Mask& mask, int widest) {
  for (int r = 0; r < GlyphRows; ++r) {
    for (int c = 1; c < GlyphColumns; ++c) {
      if (!mask.at(c, r) || mask.at(c - 1, r)) continue;
      int end = c;
      while (mask.at(end + 1, r)) ++end;
      while (end - c + 1 < 3 && end + 1 <= widest && !mask.at(end + 2, r))
        mask.cells[++end][r] = true;
      c = end;
    }
  }
}

// Shade of one body cell: 4 on edges facing the upper left, 1 on edges facing the lower right,
// 2 and 3 in between.
std::uint8_t Shade(const Mask& mask, int c, int r) {
  const int lit = !mask.at(c, r - 1) + !mask.at(c - 1, r);
  const int shadowed = !mask.at(c, r + 1) + !mask.at(c + 1, r);
  if (lit > shadowed) return 4;
  if (shadowed > lit) return 1;
  if (lit > 0) return 3;
  return !mask.at(c - 1, r - 1) ? 3 : 2;
}

}  // namespace

IndexedImage RenderFont() {
  IndexedImage sheet{GlyphCount * GlyphColumns, GlyphRows,
                     std::vector<std::uint8_t>(GlyphCount * GlyphColumns * GlyphRows)};
  Rasteriser rasteriser;
  for (std::size_t g = 0; g < Characters.size(); ++g) {
    const char ch = Characters[g];
    Mask mask;
    if (!HandDrawn(ch, mask)) {
      mask = rasteriser.Shape(ch);
      Thicken(mask, BodyWidth(ch));
    }
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        if (mask.at(c, r)) sheet.at(GlyphColumns * static_cast<int>(g) + c, r) = Shade(mask, c, r);
      }
    }
  }
  return sheet;
}
