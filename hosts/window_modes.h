// The display mode for exclusive full screen: one at the show's rate (or a multiple of it) in
// the desktop's shape, chosen from the modes a display lists. Pure: no SDL here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A mode as the display lists it: its size, and its refresh rate in whole hertz, 0 where it does
// not say.
struct DisplayMode {
  int width;
  int height;
  int hz;
};

// The multiples of the show's rate the exact pace shows every refresh equally often at: 70, 140,
// 210 and 280 Hz.
constexpr int LargestShowMultiple = 4;

// Of `modes`, the index of the one for full screen at the show's rate, or none. A mode qualifies
// whose rate is within 0.5 % of k × 70.086 Hz for k from 1 to `largestMultiple`, and whose shape
// is the desktop's within 1 %, so that the display's pixels stay square where it stretches a mode
// over its panel (any shape where the desktop's size is not known, 0 × 0). Of those: the one of
// the desktop's own size, else the largest; of one size, the lowest multiple, then the rate
// nearest it; then the first listed.
std::optional<std::size_t> ChooseShowMode(const std::vector<DisplayMode>& modes, int desktopWidth,
                                          int desktopHeight, int largestMultiple);

// The rates of `modes` for a message, as "60 Hz, 75 Hz": each once, in increasing order, an
// unknown one as "unknown rate"; "none" where there are no modes.
std::string ListRates(const std::vector<DisplayMode>& modes);
