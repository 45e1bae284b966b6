// Start-up of the art: the display steps, then every buffer taken from the heap and unpacked.
// A stream that would run past its buffer stops writing at the buffer's end; pixels a stream
// leaves unset keep what they held.
#include "assets/art.h"

#include <string>

#include "display/display.h"
#include "display/heap.h"
#include "display/machine_state.h"

// Takes heap blocks for the font, the picture, the logo and the sprite frames, and expands one
// packed stream into each. InitArt has to run first, since the unpackers write through the global
// pointers it fills. Each unpacker without arguments hands the built-in stream to its overload,
// which carries a write position from byte to byte and ends once that position leaves the buffer.
std::uint8_t* GlyphSet[GlyphCount + 1];
std::uint8_t* Picture = nullptr;
std::uint8_t* Logo = nullptr;
std::uint8_t* SpriteFrames[SpriteFrameCount];

const TextStyle TitleStyle = {{1, 1, 1, 1, 1}};
const TextStyle CreditsStyle = {{80, 84, 88, 92, 96}};

namespace {

// The logo's block goes back to the heap in the reveal; the other pieces stay where they are.
const KeptState Kept(Logo);

}  // namespace

void InitArt() {
  SetGraphicsMode();
  AllocateWorkPage();
  AllocateBackPage();
  AllocateSparePage();
  ClearPage(0, DisplayPage);
  ClearPage(0, WorkPage);
  ClearPage(0, BackPage);
  ClearPage(0, SparePage);
  Logo = static_cast<std::uint8_t*>(TakeBlock("Logo", LogoBytes));
  Picture = static_cast<std::uint8_t*>(TakeBlock("Picture", PictureBytes));
  for (int g = 1; g <= GlyphCount; ++g) {
    GlyphSet[g] = static_cast<std::uint8_t*>(TakeBlock("glyph " + std::to_string(g), GlyphBytes));
  }
  UnpackFont();
  UnpackPicture();
  UnpackLogo();
  for (int f = 0; f < SpriteFrameCount; ++f) {
    SpriteFrames[f] =
        static_cast<std::uint8_t*>(TakeBlock("sprite frame " + std::to_string(f), SpriteBytes));
  }
  UnpackSprites();
}

void UnpackFont() {
  UnpackFont(FontStream, FontStreamSize);
}

void UnpackFont(const std::uint8_t* stream, std::size_t size) {
  for (int g = 1; g <= GlyphCount; ++g) {
    for (int n = 0; n < GlyphBytes; ++n) GlyphSet[g][n] = 0;
  }

  int glyph = 1, column = 0, row = 0;
  for (std::size_t k = 0; k < size && glyph <= GlyphCount; ++k) {
    const std::uint8_t b = stream[k];
    // A byte up to 250 skips that many cells, while 251..255 store shade 1..5 and move on by one
    // cell.
    int step = b;
    if (b >= 251) {
      GlyphSet[glyph][row + GlyphRows * column] = static_cast<std::uint8_t>(b - 250);
      step = 1;
    }
    row += step;
    // One skip can cross several columns: 60 from the top of column 0 ends at row 6 of column 2.
    while (row >= GlyphRows && glyph <= GlyphCount) {
      row -= GlyphRows;
      if (++column > 15) {
        column = 0;
        ++glyph;
      }
    }
  }

  // Shades 1..5 become 2..6, which frees 1 for the outline.
  for (int g = 1; g <= GlyphCount; ++g) {
    for (int n = 0; n < GlyphBytes; ++n) {
      if (GlyphSet[g][n] != 0) ++GlyphSet[g][n];
    }
  }

  // Outline: a background cell next to a shaded one (not to an outline cell, not diagonally);
  // nothing wraps into another column or glyph.
  for (int g = 1; g <= GlyphCount; ++g) {
    std::uint8_t* cells = GlyphSet[g];
    auto at = [cells](int c, int r) { return cells[r + GlyphRows * c]; };
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        if (at(c, r) != 0) continue;
        // Only values above 1 count as shaded, so cells set to 1 earlier in this pass do not
        // spread the outline further, and the pass can work in place.
        if ((c > 0 && at(c - 1, r) > 1) || (c < 15 && at(c + 1, r) > 1) ||
            (r > 0 && at(c, r - 1) > 1) || (r < 26 && at(c, r + 1) > 1)) {
          cells[r + GlyphRows * c] = 1;
        }
      }
    }
  }
}

void UnpackPicture() {
  UnpackPicture(PictureStream, PictureStreamSize);
}

void UnpackPicture(const std::uint8_t* stream, std::size_t size) {
  for (int y = PictureTop; y <= PictureBottom; ++y) {
    for (int x = PictureLeft; x <= PictureRight; ++x) {
      Picture[(x - PictureLeft) + PictureWidth * (y - PictureTop)] = 0;
    }
  }
  int x = PictureLeft, y = PictureTop;
  for (std::size_t k = 0; k < size && y <= PictureBottom; ++k) {
    const std::uint8_t b = stream[k];
    if (b >= 105) {
      Picture[(x - PictureLeft) + PictureWidth * (y - PictureTop)] = b;
      ++x;
    } else {
      x += b;
    }
    // A skip is at most 104, less than the width of 168, so one wrap is enough: x 260 plus 10
    // gives 270, which becomes x 102 on the next row.
    if (x > PictureRight) {
      ++y;
      x -= PictureWidth;
    }
  }
}

void UnpackLogo() {
  UnpackLogo(LogoStream, LogoStreamSize);
}

void UnpackLogo(const std::uint8_t* stream, std::size_t size) {
  int c = 0, r = 0;
  // A last value without its count is left out.
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    const std::uint8_t value = stream[k];
    // The position carries over rows and pairs: a count of 255 from the top left fills row 0 and
    // 63 pixels of row 1.
    for (int n = stream[k + 1]; n > 0 && r < LogoHeight; --n) {
      Logo[c + LogoWidth * r] = value;
      if (++c == LogoWidth) {
        c = 0;
        ++r;
      }
    }
  }
}

void UnpackSprites() {
  UnpackSprites(SpriteStream, SpriteStreamSize);
}

void UnpackSprites(const std::uint8_t* stream, std::size_t size) {
  int f = 0, j = 0, i = 0;
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    // The sum wraps at 256; a stored 2 gives 101, the transparent colour.
    const auto value = static_cast<std::uint8_t>(stream[k] + 99);
    // A run may go on into the next row and even the next frame.
    for (int n = stream[k + 1]; n > 0 && f < SpriteFrameCount; --n) {
      SpriteFrames[f][i + SpriteWidth * j] = value;
      if (++i == SpriteWidth) {
        i = 0;
        if (++j == SpriteHeight) {
          j = 0;
          ++f;
        }
      }
    }
  }
}

void ReleaseLogo() {
  ReleaseBlock(Logo);
  // UnpackLogo writes through this pointer, so it must not run again until InitArt has taken a new
  // block.
  Logo = nullptr;
}
