// The window's timing figures (--stats): the refreshes, their deadlines and intervals, the time
// spent presenting and the processor time, printed on stderr when the window closes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "display/host.h"

class WindowStats {
 public:
  explicit WindowStats(ShowTime started) : started_(started) {}

  // The window opened at `now`: the show's time and its processor time count from here.
  void Opened(ShowTime now);
  // A refresh at `now` that was due at `deadline`, the last time the show waited for.
  void CountRefresh(ShowTime now, ShowTime deadline);
  // A picture presented, which took `spent`.
  void CountPresenting(ShowTime spent);
  // The figures as the window closes at `now`; `drawing` says what drew the pictures.
  void Print(ShowTime now, const std::string& drawing, bool vsync, int displayHz) const;

 private:
  ShowTime started_;
  ShowTime opened_ = 0;
  std::clock_t cpuOpened_ = 0;
  ShowTime due_ = 0;
  ShowTime firstRefresh_ = 0;
  ShowTime lastRefresh_ = 0;
  std::int64_t refreshes_ = 0;
  std::int64_t presented_ = 0;
  ShowTime presenting_ = 0;
  ShowTime worstPresenting_ = 0;
  std::int64_t missed_ = 0;
  double meanInterval_ = 0;
  double squares_ = 0;
  double worstInterval_ = 0;
};
