// The walking figure shared by the scenes, and the bar down the left edge with the logo along it.
#pragma once

#include <cstdint>

#include "display/display.h"

struct WalkerRecord {
  std::int16_t x;      // screen column of the frame's left edge
  std::int16_t y;      // screen row of the frame's top edge
  std::int16_t frame;  // 0..35 in SpriteFrames
};
extern WalkerRecord Walker;

enum class Orientation {
  AsStored,    // faces right
  Mirrored,    // faces left
  UpsideDown,  // faces right, head down
};

// The figure's colours 99, 100, 102, 103 and 104, set in this order; 101 is its transparent
// value and keeps whatever colour it has.
void SetWalkerColours();

// The next frame: one or two steps on with equal chance; past 35 the cycle restarts at 0.
void AdvanceWalker();

// The current frame with its top-left pixel at (originX, originY); transparent pixels skipped,
// and only columns with xLow < x < xHigh drawn (both bounds exclusive). No clipping in y.
void DrawWalker(std::int16_t originX, std::int16_t originY, Orientation orientation,
                std::int16_t xLow, std::int16_t xHigh, Page page);

// The bar down the left edge, columns 0..41: colours 32..52 rising from both sides to the middle.
void DrawBar(Page page);

// The logo on its side in the bar: logo pixel (c, r) at screen (r + 6, 195 − c), the colour on
// WorkPage lowered by the logo value, written to page.
void OverlayLogo(Page page);
