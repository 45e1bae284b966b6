// The frames of the finale, composed for one Walker position x; the scene flips each one and
// moves the Walker on.
#pragma once

#include <cstdint>

// Walk-in: the background on BackPage, from x = 81 on moved one column right, with columns 0..4
// black, saved back to BackPage; then the Walker facing right at (x, 100) on WorkPage.
void ComposeWalkInFrame(std::int16_t x);
// Giant walk: WorkPage black, the Walker facing left drawn in blocks of 8 × 7 from column 8x.
void ComposeGiantFrame(std::int16_t x);
