// The paces: the refresh each vblank presents, and the tally of how often each was presented.
#include "hosts/window_pace.h"

#include <cmath>
#include <cstdlib>

#include "display/host.h"

namespace {

// The show's rate, 125,875,000 / 1,796,000 Hz, in thousandths of a hertz as a fraction.
constexpr std::int64_t RateNumerator = TimeUnitsPerSecond * 1000;
constexpr std::int64_t RateDenominator = RefreshPeriod;

}  // namespace

int LockedMultiple(std::int64_t milliHz) {
  const std::int64_t multiple =
      (milliHz * RateDenominator + RateNumerator / 2) / RateNumerator;  // the nearest
  if (multiple < 1) return 0;
  // |rate − multiple × show| ≤ 0.5 % of multiple × show, in whole numbers.
  const std::int64_t off = std::llabs(milliHz * RateDenominator - multiple * RateNumerator);
  return off * 200 <= multiple * RateNumerator ? static_cast<int>(multiple) : 0;
}

std::int64_t PresentedRefresh(Pace pace, std::int64_t milliHz, std::int64_t vblank) {
  if (pace == Pace::Display) return vblank + 1;
  if (const int multiple = LockedMultiple(milliHz); multiple > 0) return vblank / multiple + 1;
  // Vblank n comes at n / rate seconds, when refresh ⌊n × show / rate⌋ + 1 is due.
  return vblank * RateNumerator / (RateDenominator * milliHz) + 1;
}

double PaceSpeed(Pace pace, std::int64_t milliHz) {
  const double show = static_cast<double>(RateNumerator) / RateDenominator;
  if (pace == Pace::Display) return static_cast<double>(milliHz) / show;
  if (const int multiple = LockedMultiple(milliHz); multiple > 0) {
    return static_cast<double>(milliHz) / (show * multiple);
  }
  return 1;
}

void PresentCounts::Presented(std::int64_t refresh) {
  if (refresh == last_) {
    ++times_;
    return;
  }
  if (last_ > 0) Close();
  never_ += refresh - last_ - 1;
  last_ = refresh;
  times_ = 1;
}

void PresentCounts::Close() {
  if (times_ == 1) ++once_;
  if (times_ == 2) ++twice_;
  if (times_ > 2) ++more_;
}
