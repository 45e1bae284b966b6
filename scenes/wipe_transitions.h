// The pixel work of one frame of the wipe transitions, for a fold size s = 4t: each reads the
// snapshot on BackPage and adds to WorkPage.
#pragma once

#include <cstdint>

// Folds 1..4, the corners top left, bottom right, top right, bottom left: the triangle
// u + v <= s - 1 at the corner turns black and its content shows mirrored across u + v = s.
void FoldCorner(int fold, std::int16_t s);
// Fold 5: rows 0..s and 199 - s..199 mirrored inward about rows s and 199 - s, then cleared.
void FoldTopAndBottom(std::int16_t s);
// Fold 6: columns 0..s and 319 - s..319 of rows 50..149 mirrored inward, then cleared.
void FoldLeftAndRight(std::int16_t s);
