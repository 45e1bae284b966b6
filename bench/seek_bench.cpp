// What a seek of the timeline costs: from the last refresh of the show back to refresh R, the
// show starts again and runs unseen up to R. Prints, for several targets, the time from the
// seek to the target refresh (median and worst of several runs).
// Build and run: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
// ninja -C build/release seek_bench && build/release/seek_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/host.h"
#include "show/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

// A viewer who, at the show's last refresh, seeks back to `target`, and notes when it is there.
class SeekingHost final : public Host {
 public:
  SeekingHost(Timeline& timeline, std::int64_t from, std::int64_t target)
      : timeline_(timeline), from_(from), target_(target) {}

  void OpenScreen() override {}
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t number, const Screen&) override {
    timeline_.OnRefresh(number);
    if (timeline_.Skipping()) return;
    if (sought_ && number == target_ && !landed_) {
      landed_ = true;
      millis = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }
    seekNow_ = !sought_ && number == from_;
  }
  void PollEvents() override {
    if (!seekNow_) return;
    seekNow_ = false;
    sought_ = true;
    start_ = Clock::now();
    timeline_.SeekTo(target_);
  }

  double millis = -1;

 private:
  Timeline& timeline_;
  std::int64_t from_;
  std::int64_t target_;
  bool seekNow_ = false;
  bool sought_ = false;
  bool landed_ = false;
  Clock::time_point start_;
};

double SeekOnce(std::int64_t from, std::int64_t target) {
  Timeline timeline;
  SeekingHost host(timeline, from, target);
  ShowSetup setup;
  setup.host = &host;
  setup.seed = 7;
  timeline.Play(setup, [](const SceneRun&) {});
  return host.millis;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1 || argc > 2) {
    std::fprintf(stderr, "usage: seek_bench [RUNS]\n");
    return 2;
  }
  // Seed 7 without keys gives 2681 refreshes; the seek starts at the last but one.
  constexpr std::int64_t From = 2680;
  std::printf("seek from refresh %lld back to R, seed 7, %d runs; ms from the seek to R\n\n",
              static_cast<long long>(From), runs);
  std::printf("%8s %8s %8s\n", "R", "median", "worst");
  for (const std::int64_t target : {1, 700, 1400, 2100, 2679}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(SeekOnce(From, target));
    std::sort(times.begin(), times.end());
    std::printf("%8lld %8.1f %8.1f\n", static_cast<long long>(target), times[times.size() / 2],
                times.back());
  }
  return 0;
}
