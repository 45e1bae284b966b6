// How the 320 × 200 screen is scaled to a window or a recording: for each output pixel of a
// line, the one or two pixels of the page's line that it blends.
#pragma once

#include <cstdint>
#include <vector>

#include "display/host.h"

// The whole-number enlargement of the sharp filter: the least that reaches the final size, so
// that the smooth step only ever shrinks a little and blurs no more than one pixel at an edge.
int PrescaleFactor(int size, int base);

// Source pixels a and b, and the weight of b in 256ths.
struct ScaleTap {
  int a;
  int b;
  std::uint32_t t;
  bool operator==(const ScaleTap&) const = default;
};

// A line of `from` pixels onto `to`. Sharp: the linear filter of a graphics card over the
// whole-number enlargement, whose pixel p is the page's pixel p / factor; smooth: the linear
// filter alone; nearest: the nearest pixel alone.
std::vector<ScaleTap> ScaleTaps(int from, int to, WindowFilter filter);
