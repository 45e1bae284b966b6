// The ripple scene's two shift rules, apart from the scene's own state: the vertical shift of a
// column, kept in the ripple tables, and the sideways shift of a row.
#pragma once

#include <cstdint>

// SinTable and NegCosTable read as one sequence of 512 values: ExtendedSine(256) is
// NegCosTable[0], not SinTable[0]. A phase of 0..255 plus an offset of 1..180 reads up to 435.
std::int16_t ExtendedSine(int k);

// RippleTable[c][j]: the vertical shift of screen column c (98..263) at phase j.
std::int16_t RippleShift(std::int16_t c, std::uint8_t j, std::int16_t columnShiftOffset);

// The sideways shift of row y (16..154) at the given phase.
std::int16_t RowShift(std::int16_t y, std::uint8_t phase, std::int16_t rowShiftOffset);
