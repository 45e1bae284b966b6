// How the show's 70.086 refreshes a second meet a display's vblanks: which refresh each vblank
// presents, and the tally of how often each refresh was presented. Pure: no SDL here.
#pragma once

#include <cstdint>

// exact: the show at its true speed, the latest refresh due at each vblank; display: one refresh
// a vblank, the show at the display's rate.
enum class Pace { Exact, Display };

// The whole multiple of the show's rate that a display of `milliHz` thousandths of a hertz runs
// at, within 0.5 % (70, 140, 210, 280 Hz: 1, 2, 3, 4), or 0.
int LockedMultiple(std::int64_t milliHz);

// The refresh (from 1) that vblank `vblank` (from 0, the first at the show's start) presents.
// Exact on a locked display shows each refresh for the multiple's vblanks.
std::int64_t PresentedRefresh(Pace pace, std::int64_t milliHz, std::int64_t vblank);

// The show's speed against its true one: 1 for exact (near 1 where locked), the display's rate
// over 70.086 Hz for display.
double PaceSpeed(Pace pace, std::int64_t milliHz);

// Of the refreshes passed by, how many were presented never, once, twice, and three or more
// times: judder counted.
class PresentCounts {
 public:
  // Vblank by vblank, the refresh presented.
  void Presented(std::int64_t refresh);
  // The counts with the last refresh presented, whose showing may go on, left out.
  std::int64_t Never() const { return never_; }
  std::int64_t Once() const { return once_; }
  std::int64_t Twice() const { return twice_; }
  std::int64_t More() const { return more_; }

 private:
  void Close();

  std::int64_t last_ = 0;  // the refresh presented at the last vblank, 0 before any
  std::int64_t times_ = 0;
  std::int64_t never_ = 0;
  std::int64_t once_ = 0;
  std::int64_t twice_ = 0;
  std::int64_t more_ = 0;
};
