// The window's size on opening.
#include "hosts/window_fit.h"

#include <algorithm>

WindowSize FitWindow(int scale, int usableWidth, int usableHeight) {
  const WindowSize asked{320 * scale, 240 * scale, false};
  if (usableWidth <= 0 || usableHeight <= 0) return asked;
  const int height = usableHeight - TitleBarAllowance;
  if (asked.width <= usableWidth && asked.height <= height) return asked;
  // 4:3 in whole steps of 4 × 3, never below the window's least size.
  const int step = std::max(80, std::min(usableWidth / 4, height / 3));
  return {4 * step, 3 * step, true};
}
