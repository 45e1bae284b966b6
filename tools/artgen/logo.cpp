// The logo: the production title in bold capitals from DejaVu Sans Bold, condensed to fill the
// strip, then engraved: faces 9, a bevelled edge of 6 around them and a drop shadow of 3. The
// strip lies on its side along the left edge of the screen, reading from bottom to top, so the
// shadow falls towards lower columns and higher rows, which is down and to the right there.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/artgen/artgen.h"

namespace {

constexpr const char* FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* Title = "BOWALURETK";
constexpr int CapTop = 3;  // the capitals cover rows 3..24
constexpr int CapHeight = 22;
constexpr int Gap = 3;          // background columns between two letters
constexpr int ShadowDepth = 2;  // the shadow lies up to two pixels down the light's direction
constexpr std::uint8_t Face = 9, Edge = 6, Shadow = 3;

// One letter as rows of ink.
struct Letter {
  int width = 0, height = 0, top = 0;  // top: rows above the base line
  std::vector<bool> ink;
};

Letter RenderLetter(FT_Face face, char ch, int emWidth, int emHeight) {
  if (FT_Set_Char_Size(face, emWidth, emHeight, 72, 72) != 0 ||
      FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) !=
          0) {
    Fatal(std::string("FreeType cannot render '") + ch + "' for the logo");
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  Letter letter{static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                face->glyph->bitmap_top, std::vector<bool>(bitmap.width * bitmap.rows)};
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    for (unsigned x = 0; x < bitmap.width; ++x) {
      letter.ink[y * bitmap.width + x] =
          (bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1;
    }
  }
  return letter;
}

}  // namespace

IndexedImage PaintLogo() {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, FontFile, 0, &face) != 0) {
    Fatal(std::string("cannot load ") + FontFile + " (Debian package fonts-dejavu-core)");
  }
  const std::string title = Title;

  // The em that gives capitals of CapHeight rows, then the widest condensing that still fits
  // the letters and their gaps into the strip with a column to spare at either end.
  int emHeight = 16 * 64;
  while (RenderLetter(face, 'H', emHeight, emHeight).height < CapHeight) emHeight += 16;
  std::vector<Letter> letters;
  for (int emWidth = emHeight;; emWidth -= 8) {
    letters.clear();
    int total = Gap * static_cast<int>(title.size() - 1);
    for (const char ch : title) {
      letters.push_back(RenderLetter(face, ch, emWidth, emHeight));
      total += letters.back().width;
    }
    if (total <= LogoWidth - 2 - ShadowDepth) break;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  int total = Gap * static_cast<int>(letters.size() - 1);
  for (const Letter& letter : letters) total += letter.width;
  std::vector<bool> mask(LogoWidth * LogoHeight);
  auto ink = [&mask](int c, int r) {
    return c >= 0 && c < LogoWidth && r >= 0 && r < LogoHeight && mask[r * LogoWidth + c];
  };
  int left = ShadowDepth + (LogoWidth - ShadowDepth - total) / 2;
  for (const Letter& letter : letters) {
    const int top = CapTop + CapHeight - letter.top;
    for (int y = 0; y < letter.height; ++y) {
      for (int x = 0; x < letter.width; ++x) {
        const int c = left + x, r = top + y;
        if (letter.ink[y * letter.width + x] && c < LogoWidth && r >= 0 && r < LogoHeight) {
          mask[r * LogoWidth + c] = true;
        }
      }
    }
    left += letter.width + Gap;
  }

  IndexedImage logo{LogoWidth, LogoHeight, std::vector<std::uint8_t>(LogoWidth * LogoHeight)};
  for (int r = 0; r < LogoHeight; ++r) {
    for (int c = 0; c < LogoWidth; ++c) {
      if (ink(c, r)) {
        const bool edge = !ink(c - 1, r) || !ink(c + 1, r) || !ink(c, r - 1) || !ink(c, r + 1);
        logo.at(c, r) = edge ? Edge : Face;
      } else {
        for (int d = 1; d <= ShadowDepth; ++d) {
          if (ink(c + d, r - d)) logo.at(c, r) = Shadow;
        }
      }
    }
  }
  return logo;
}
