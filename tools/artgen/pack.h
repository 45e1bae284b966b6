// Packing the art into the show's stream formats, and decoding the packed streams again the way
// the show does, so that the generator can prove each stream before it writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/artgen.h"

using Bytes = std::vector<std::uint8_t>;

// The font cells in the show's order: glyph 1..74, within a glyph column 0..15, within a column
// row 0..26. `font` is the 1184 × 27 sheet of RenderFont.
Bytes FontCells(const IndexedImage& font);

// Shade cells as bytes 250 + shade, runs of background as skips of at most 250 cells. The stream
// ends with the last shade: the cells after it are never written and stay background.
Bytes PackFont(const Bytes& cells);

// Colours as themselves, runs of unpainted pixels as skips of at most 104; the stream ends with
// the last colour.
Bytes PackPicture(const Bytes& pixels);

// (value, count) pairs with counts 1..255 that cover every byte of `values` in order.
Bytes PackRuns(const Bytes& values);

// Decoding as the show does it. Each returns the buffer the stream leaves and sets `problem`
// when a token would write outside the buffer or, for the run streams, when the counts do not
// add up to the buffer exactly.
Bytes DecodeFont(const Bytes& stream, std::size_t cells, std::string& problem);
Bytes DecodePicture(const Bytes& stream, std::size_t pixels, std::string& problem);
Bytes DecodeRuns(const Bytes& stream, std::size_t pixels, std::string& problem);
