// The display mode for exclusive full screen.
#include "hosts/window_modes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "display/host.h"
#include "hosts/window_pace.h"

namespace {

// The width over the height within 1 % of the desktop's.
bool DesktopShape(const DisplayMode& mode, int desktopWidth, int desktopHeight) {
  if (desktopWidth <= 0 || desktopHeight <= 0) return true;
  // Cross-multiplied in 64 bits, so the ratios compare without division or overflow: against a
  // 1920 × 1080 desktop, 1366 × 768 gives 1475280 and 1474560 and passes, while 1280 × 1024 gives
  // 1382400 and 1966080 and fails.
  const std::int64_t across = std::int64_t{mode.width} * desktopHeight;
  const std::int64_t down = std::int64_t{mode.height} * desktopWidth;
  return std::llabs(across - down) * 100 <= down;
}

}  // namespace

std::optional<std::size_t> ChooseShowMode(const std::vector<DisplayMode>& modes, int desktopWidth,
                                          int desktopHeight, int largestMultiple) {
  const double show = static_cast<double>(TimeUnitsPerSecond) / RefreshPeriod;
  // The smaller the better: not the desktop's size, less area, a higher multiple, further off.
  using Rank = std::tuple<bool, std::int64_t, int, double>;
  std::optional<std::size_t> chosen;
  Rank best{};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const DisplayMode& mode = modes[i];
    const int multiple = LockedMultiple(std::int64_t{mode.hz} * 1000);
    if (mode.width <= 0 || mode.height <= 0 || multiple < 1 || multiple > largestMultiple ||
        !DesktopShape(mode, desktopWidth, desktopHeight)) {
      continue;
    }
    // Tuples compare left to right, so a desktop-sized mode at multiple 2 beats a smaller one at
    // multiple 1. The area is negated to put larger modes first.
    const Rank rank{mode.width != desktopWidth || mode.height != desktopHeight,
                    -std::int64_t{mode.width} * mode.height, multiple,
                    std::abs(mode.hz - multiple * show)};
    // The zeroed `best` would outrank any mode not of the desktop's size, so the first candidate
    // is taken unconditionally. On a tie the earlier mode stays.
    if (!chosen || rank < best) {
      chosen = i;
      best = rank;
    }
  }
  return chosen;
}

std::string ListRates(const std::vector<DisplayMode>& modes) {
  std::vector<int> rates;
  for (const DisplayMode& mode : modes) rates.push_back(mode.hz);
  std::sort(rates.begin(), rates.end());
  // unique drops only adjacent repeats, hence the sort: 75, 60, 60 becomes "60 Hz, 75 Hz".
  rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
  std::string text;
  for (const int hz : rates) {
    if (!text.empty()) text += ", ";
    text += hz > 0 ? std::to_string(hz) + " Hz" : "unknown rate";
  }
  return text.empty() ? "none" : text;
}
