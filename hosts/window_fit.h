// The window's size on opening: --scale's multiple of 320 × 240, or where that is larger than
// the screen's usable area, the largest 4:3 window that fits it. Pure: no SDL here.
#pragma once

struct WindowSize {
  int width;
  int height;
  bool shrunk;  // smaller than the scale asked for
};

// A window frame's title bar takes this much of the usable height above the window.
constexpr int TitleBarAllowance = 48;

// `usableWidth` × `usableHeight` is the screen's area for windows, 0 × 0 where it is not known.
WindowSize FitWindow(int scale, int usableWidth, int usableHeight);
