// Proportional, shaded text in the show's font, in the add, subtract and colour modes.
#pragma once

#include <cstdint>
#include <string_view>

#include "assets/art.h"
#include "display/display.h"

// The glyph of a character: "a".."z" 1..26, "A".."Z" 27..52, "0".."9" 53..62, then ". , : ; ? !"
// 63..68; 0 for a space and any other character.
int GlyphIndex(char character);

// One line of text with the top-left corner of its first glyph cell at (x, y); pixels outside
// the page are skipped, background cells never touch the page.
void DrawText(std::string_view text, std::int16_t x, std::int16_t y, const TextStyle& style,
              Page page);
