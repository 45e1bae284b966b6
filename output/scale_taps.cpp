// The taps of the window's and the recording's scaling.
#include "output/scale_taps.h"

#include <algorithm>
#include <cmath>

int PrescaleFactor(int size, int base) {
  // Division rounded up: 640 over 320 gives 2, 641 gives 3. The max keeps a size of 0 at 1.
  return std::max(1, (size + base - 1) / base);
}

std::vector<ScaleTap> ScaleTaps(int from, int to, WindowFilter filter) {
  std::vector<ScaleTap> taps(to);
  const int factor = filter == WindowFilter::Sharp ? PrescaleFactor(to, from) : 1;
  const int size = from * factor;
  for (int i = 0; i < to; ++i) {
    if (filter == WindowFilter::Nearest) {
      const int a = (2 * i + 1) * from / (2 * to);
      taps[i] = {a, a, 0};
      continue;
    }
    // Measured between pixel centres, so s can be negative at the left edge: smooth, 320 onto 640,
    // starts at -0.25. Then p is -1, and the clamps bring both pixels to 0.
    const double s = (i + 0.5) * size / to - 0.5;
    const double floor = std::floor(s);
    const int p = static_cast<int>(floor);
    ScaleTap tap{std::clamp(p, 0, size - 1) / factor, std::clamp(p + 1, 0, size - 1) / factor,
                 static_cast<std::uint32_t>(std::lround((s - floor) * 256))};
    if (tap.t == 256) tap.a = tap.b;
    if (tap.a == tap.b) tap = {tap.a, tap.a, 0};
    taps[i] = tap;
  }
  return taps;
}
