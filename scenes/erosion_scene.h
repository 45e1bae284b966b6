// The erosion scene's growth rule for one chosen pixel, apart from the scene's own state.
#pragma once

#include <cstdint>

#include "display/display.h"

// Applies the first matching rule to pixel (x, y) of page, in place: colour 98 stays; 64..97
// brightens by one; any other colour becomes 64 on the screen border, or where one of its four
// neighbours is growth (64..98) or colour 147; otherwise it stays.
void ErodePixel(std::int16_t x, std::int16_t y, Page page);
