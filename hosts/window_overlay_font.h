// The overlay's font: a small bitmap font of our own for the boxes that the window draws over the
// picture.
#pragma once

#include <cstdint>

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 9;

// The rows of a character's glyph from the top, the leftmost pixel in bit 4; a character outside
// ASCII 32..126 is drawn as '?'.
const std::uint8_t* Glyph(char c);
