// The curtain scene's wave, apart from the scene's own state.
#pragma once

#include <cstdint>

// The rows by which a picture column at wave position x is moved down (up when negative):
// Trunc(x·Sin(x/5)/20) for x ≥ 1, and 0 for every x below 1.
std::int16_t ColumnDisplacement(std::int16_t x);
