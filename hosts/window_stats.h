// The window's timing figures (--stats): the refreshes, their deadlines and intervals, the time
// spent presenting, the time held and the refreshes skipped by seeks, and the processor time,
// printed on stderr when the window closes.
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
  // A refresh given unseen, on the way of a seek; the schedule starts afresh after it.
  void CountSkipped() {
    ++skipped_;
    restarted_ = true;
  }
  // A seek asked for by the viewer landed after `spent`.
  void CountSeek(ShowTime spent);
  // The show held (paused) for `spent`.
  void CountHeld(ShowTime spent);
  // The schedule starts afresh (a pause, a step, a seek, another speed): the next refresh is due
  // when the timeline says, not a period after the last.
  void Restart() { restarted_ = true; }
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
  std::int64_t skipped_ = 0;
  ShowTime held_ = 0;
  std::int64_t seeks_ = 0;
  ShowTime seeking_ = 0;
  ShowTime worstSeek_ = 0;
  bool restarted_ = false;      // the next refresh starts a schedule
  bool chained_ = false;        // the last refresh was due by the schedule it is in
  std::int64_t intervals_ = 0;  // between refreshes of one schedule
  double meanInterval_ = 0;
  double squares_ = 0;
  double worstInterval_ = 0;
};
