// The show's real numbers and their two conversions to integers.
#pragma once

#include <cmath>
#include <cstdint>

// Double precision: more than the 40-bit significand the show's arithmetic needs.
using Real = double;

// The nearest integer, halves away from zero: Round(2.5) = 3, Round(-2.5) = -3.
inline std::int16_t Round(Real v) {
  return static_cast<std::int16_t>(std::round(v));
}

// The integer part, the fraction dropped toward zero: Trunc(-2.7) = -2. The conversion itself
// drops the fraction toward zero.
inline std::int16_t Trunc(Real v) {
  return static_cast<std::int16_t>(v);
}
