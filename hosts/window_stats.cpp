// The window's timing figures.
#include "hosts/window_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "show/timeline.h"

namespace {

// A refresh this late has missed its deadline.
constexpr ShowTime MissLimit = RefreshPeriod / 2;
// The longest refresh period, in the slowest motion.
constexpr auto LongestPeriod = static_cast<ShowTime>(RefreshPeriod / TimelineSpeeds[0]);

double Milliseconds(ShowTime units) {
  return static_cast<double>(units) / TimeUnitsPerMs;
}

}  // namespace

void WindowStats::Opened(ShowTime now) {
  opened_ = now;
  cpuOpened_ = std::clock();
}

void WindowStats::CountRefresh(ShowTime now, ShowTime deadline) {
  // Refresh k + 1 is due a period after refresh k (longer in slow motion); a schedule started
  // afresh after a long stall counts as a miss as well. The first refresh, and the first after a
  // hold, a seek or another speed, start a schedule: no deadline binds them.
  const bool fresh = refreshes_ == 0 || restarted_;
  if (refreshes_ == 0) firstRefresh_ = now;
  if (!fresh) {
    const ShowTime due = chained_ ? std::min(deadline, due_ + LongestPeriod) : deadline;
    if (now - due > MissLimit) ++missed_;
    const double interval = Milliseconds(now - lastRefresh_);
    // Welford's running mean and variance.
    ++intervals_;
    const double delta = interval - meanInterval_;
    meanInterval_ += delta / static_cast<double>(intervals_);
    squares_ += delta * (interval - meanInterval_);
    worstInterval_ = std::max(worstInterval_, interval);
  }
  chained_ = !fresh;
  due_ = deadline;
  lastRefresh_ = now;
  ++refreshes_;
  restarted_ = false;
}

void WindowStats::CountSeek(ShowTime spent) {
  ++seeks_;
  seeking_ += spent;
  worstSeek_ = std::max(worstSeek_, spent);
}

void WindowStats::CountHeld(ShowTime spent) {
  held_ += spent;
  restarted_ = true;
}

void WindowStats::CountPresenting(ShowTime spent) {
  presenting_ += spent;
  worstPresenting_ = std::max(worstPresenting_, spent);
  ++presented_;
}

void WindowStats::Print(ShowTime now, const std::string& drawing, bool vsync, int displayHz) const {
  const double show = Milliseconds(now - opened_) / 1000;
  const double cpu = static_cast<double>(std::clock() - cpuOpened_) / CLOCKS_PER_SEC;
  const double cpuAll = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  std::fprintf(stderr, "bowaluret: window statistics (%s, vsync %s, display %d Hz)\n",
               drawing.c_str(), vsync ? "on" : "off", displayHz);
  std::fprintf(stderr, "  refreshes         %lld, %lld of them presented\n",
               static_cast<long long>(refreshes_), static_cast<long long>(presented_));
  if (presented_ > 0) {
    std::fprintf(stderr, "  presenting        mean %.3f ms, worst %.3f ms\n",
                 Milliseconds(presenting_) / static_cast<double>(presented_),
                 Milliseconds(worstPresenting_));
  }
  std::fprintf(stderr, "  deadlines missed  %lld (a refresh more than %.3f ms late)\n",
               static_cast<long long>(missed_), Milliseconds(MissLimit));
  if (held_ > 0 || skipped_ > 0) {
    std::fprintf(stderr, "  held, skipped     %.3f s held, %lld refreshes skipped by seeks\n",
                 Milliseconds(held_) / 1000, static_cast<long long>(skipped_));
  }
  if (seeks_ > 0) {
    std::fprintf(stderr, "  seeks             %lld, landing after mean %.3f ms, worst %.3f ms\n",
                 static_cast<long long>(seeks_),
                 Milliseconds(seeking_) / static_cast<double>(seeks_), Milliseconds(worstSeek_));
  }
  if (intervals_ >= 1) {
    const double deviation = std::sqrt(squares_ / static_cast<double>(intervals_));
    std::fprintf(stderr, "  refresh interval  mean %.3f ms, sd %.3f ms, worst %.3f ms\n",
                 meanInterval_, deviation, worstInterval_);
  }
  if (refreshes_ >= 1) {
    std::fprintf(stderr, "  first refresh     %.1f ms after start\n",
                 Milliseconds(firstRefresh_ - started_));
  }
  std::fprintf(stderr, "  cpu time          %.3f s in the show's %.3f s, %.1f %%; %.3f s in all\n",
               cpu, show, show > 0 ? 100 * cpu / show : 0.0, cpuAll);
}
