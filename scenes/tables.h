// The start-up palette ramps and the two trigonometric tables of the show.
#pragma once

#include <cstdint>

// Round(Sin(i·π/128)·128): a full turn in 256 entries, amplitude 128.
extern std::int16_t SinTable[256];
// Round(-Cos(i·π/128)·128); NegCosTable[i] = SinTable[(i - 64) mod 256].
extern std::int16_t NegCosTable[256];

// Rewrites colours 64..104 from colour 63 upwards, each one step brighter per component than the
// colour below it, capped at 63.
void ExtendRamp();

// Colours 1..104 (two randomly tinted ramps and ExtendRamp) and the two tables.
void InitPaletteAndTables();
