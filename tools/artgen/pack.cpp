// Packing the art into the show's stream formats, and decoding the streams again.
#include "tools/artgen/pack.h"

#include <algorithm>

namespace {

// Skips 1..250 and shade bytes from 251 share one byte range without overlap, as do picture skips
// 1..104 and colours 105..255. Moving one limit means moving its neighbour and the decoder's test.
constexpr int LongestFontSkip = 250;
constexpr int FirstShadeByte = 251;
constexpr int LongestPictureSkip = 104;
constexpr int LongestRun = 255;

// Skips and single-cell tokens, for both the font and the picture: a cell of value 0 is skipped,
// any other is written as its token; skips never exceed `longest`.
Bytes PackSkipping(const Bytes& cells, int longest, int (*token)(std::uint8_t)) {
  Bytes stream;
  std::size_t skipped = 0;
  for (const std::uint8_t value : cells) {
    if (value == 0) {
      ++skipped;
      continue;
    }
    // A gap of 600 cells with a longest skip of 250 gives 250, 250, 100, and no gap gives nothing.
    // The loop leaves the counter at 0, ready for the next gap.
    for (; skipped > 0; skipped -= std::min<std::size_t>(skipped, longest)) {
      stream.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(skipped, longest)));
    }
    stream.push_back(static_cast<std::uint8_t>(token(value)));
  }
  return stream;
}

}  // namespace

// The cell of column c and row r in glyph g, counted from 0, lands at (16 * g + c) * 27 + r: g =
// 1, c = 0, r = 5 gives 437.
Bytes FontCells(const IndexedImage& font) {
  Bytes cells;
  cells.reserve(static_cast<std::size_t>(GlyphCount) * GlyphColumns * GlyphRows);
  for (int g = 0; g < GlyphCount; ++g) {
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) cells.push_back(font.at(GlyphColumns * g + c, r));
    }
  }
  return cells;
}

Bytes PackFont(const Bytes& cells) {
  return PackSkipping(cells, LongestFontSkip, [](std::uint8_t shade) { return 250 + shade; });
}

Bytes PackPicture(const Bytes& pixels) {
  // The unary plus promotes the colour to int, because the lambda converts to the token pointer
  // only if it returns exactly int.
  return PackSkipping(pixels, LongestPictureSkip, [](std::uint8_t colour) { return +colour; });
}

Bytes PackRuns(const Bytes& values) {
  Bytes stream;
  for (std::size_t n = 0; n < values.size();) {
    std::size_t count = 1;
    // The bound is tested before the value is read. A run of 600 equal bytes becomes counts of
    // 255, 255 and 90.
    while (n + count < values.size() && count < LongestRun && values[n + count] == values[n]) {
      ++count;
    }
    stream.push_back(values[n]);
    stream.push_back(static_cast<std::uint8_t>(count));
    n += count;
  }
  return stream;
}

Bytes DecodeFont(const Bytes& stream, std::size_t cells, std::string& problem) {
  Bytes decoded(cells, 0);
  std::size_t n = 0;
  for (const std::uint8_t b : stream) {
    if (b >= FirstShadeByte) {
      if (n >= cells) {
        problem = "the font stream writes past the last glyph";
        return decoded;
      }
      decoded[n++] = static_cast<std::uint8_t>(b - 250);
    } else {
      // A skip only moves the position; the tests before each write and after the loop catch one
      // past the end. Landing exactly on the end is allowed.
      n += b;
    }
  }
  if (n > cells) problem = "the font stream runs past the last glyph";
  return decoded;
}

Bytes DecodePicture(const Bytes& stream, std::size_t pixels, std::string& problem) {
  Bytes decoded(pixels, 0);
  std::size_t n = 0;
  for (const std::uint8_t b : stream) {
    if (b >= PictureFirstColour) {
      if (n >= pixels) {
        problem = "the picture stream writes past the last row";
        return decoded;
      }
      decoded[n++] = b;
    } else {
      n += b;
    }
  }
  if (n > pixels) problem = "the picture stream runs past the last row";
  return decoded;
}

Bytes DecodeRuns(const Bytes& stream, std::size_t pixels, std::string& problem) {
  Bytes decoded(pixels, 0);
  // An odd length has to be refused first, or the last stream[k + 1] would read past the end.
  if (stream.size() % 2 != 0) {
    problem = "a run stream of an odd number of bytes";
    return decoded;
  }
  std::size_t n = 0;
  for (std::size_t k = 0; k < stream.size(); k += 2) {
    if (stream[k + 1] == 0) {
      problem = "a run of count 0";
      return decoded;
    }
    for (int count = stream[k + 1]; count > 0; --count) {
      if (n >= pixels) {
        problem = "the runs overrun their buffer of " + std::to_string(pixels) + " pixels";
        return decoded;
      }
      decoded[n++] = stream[k];
    }
  }
  // Too few pixels are a problem here, unlike in the two skipping decoders, where the rest simply
  // stays background.
  if (n != pixels) {
    problem = "the runs cover " + std::to_string(n) + " of " + std::to_string(pixels) + " pixels";
  }
  return decoded;
}
