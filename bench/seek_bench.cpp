// What a seek of the timeline costs, through the timeline itself: the show is played on to its
// last refresh but one, then sought, each seek timed from SeekTo to the target refresh. First
// back from there to the refreshes of a table (each from the last refresh but one again), then
// from one random refresh to the next, back or forward. Prints the median and worst of each, the
// snapshots' number and memory, and a seek forward into refreshes not played yet.
// Build and run: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
// ninja -C build/release seek_bench && build/release/seek_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "display/host.h"
#include "show/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seed 7 without keys gives 2681 refreshes; the seeks start at the last but one.
constexpr std::int64_t From = 2680;
constexpr std::int64_t Table[] = {1, 700, 1400, 2100, 2679};
constexpr int RandomSeeks = 200;

// A viewer who, from refresh `From` on, seeks to each of `targets` in turn, the next once the one
// before has landed, and notes how long each took.
class SeekingHost final : public Host {
 public:
  SeekingHost(Timeline& timeline, std::vector<std::int64_t> targets)
      : timeline_(timeline), targets_(std::move(targets)) {}

  void OpenScreen() override {}
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t number, const Screen&) override {
    timeline_.OnRefresh(number);
    if (timeline_.Skipping()) return;
    if (next_ == 0) {
      seekNow_ = number == From;
    } else if (next_ <= targets_.size() && number == targets_[next_ - 1] && !landed_) {
      landed_ = true;
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
      seekNow_ = true;
    }
  }
  void PollEvents() override {
    if (!seekNow_) return;
    seekNow_ = false;
    if (next_ == targets_.size()) return;
    if (next_ == 1) {
      bytes = timeline_.SnapshotsKept().Bytes();
      snapshots = timeline_.SnapshotsKept().Count();
    }
    landed_ = false;
    start_ = Clock::now();
    timeline_.SeekTo(targets_[next_++]);
  }

  std::vector<double> millis;  // each seek's, in order
  std::size_t bytes = 0;       // the snapshots' memory after the first seek
  std::size_t snapshots = 0;   // and their number

 private:
  Timeline& timeline_;
  std::vector<std::int64_t> targets_;
  std::size_t next_ = 0;
  bool seekNow_ = false;
  bool landed_ = true;
  Clock::time_point start_;
};

struct Seeks {
  std::vector<double> millis;
  std::size_t bytes, snapshots;
};

Seeks Seek(const std::vector<std::int64_t>& targets) {
  Timeline timeline;
  SeekingHost host(timeline, targets);
  ShowSetup setup;
  setup.host = &host;
  setup.seed = 7;
  timeline.Play(setup, [](const SceneRun&) {});
  return {host.millis, host.bytes, host.snapshots};
}

void PrintRow(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%12s %8.2f %8.2f\n", name, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1 || argc > 2) {
    std::fprintf(stderr, "usage: seek_bench [RUNS]\n");
    return 2;
  }
  // The table's targets, each from `From`; then random targets, one after another.
  std::vector<std::int64_t> targets;
  for (const std::int64_t target : Table) {
    targets.push_back(target);
    targets.push_back(From);
  }
  std::mt19937 random(1);
  std::uniform_int_distribution<std::int64_t> anywhere(1, From);
  for (int k = 0; k < RandomSeeks; ++k) targets.push_back(anywhere(random));

  std::printf("seed 7, %d runs; ms from the seek to its target\n\n", runs);
  std::printf("%12s %8s %8s\n", "R", "median", "worst");
  std::vector<std::vector<double>> rows(std::size(Table) + 1);
  std::size_t bytes = 0;
  std::size_t snapshots = 0;
  std::size_t count = 0;
  for (int run = 0; run < runs; ++run) {
    const Seeks host = Seek(targets);
    for (std::size_t k = 0; k < std::size(Table); ++k) rows[k].push_back(host.millis[2 * k]);
    for (std::size_t k = 2 * std::size(Table); k < host.millis.size(); ++k) {
      rows.back().push_back(host.millis[k]);
    }
    bytes = host.bytes;
    snapshots = host.snapshots;
    count = host.millis.size();
  }
  for (std::size_t k = 0; k < std::size(Table); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%lld", static_cast<long long>(Table[k]));
    PrintRow(name, rows[k]);
  }
  PrintRow("random", rows.back());
  std::printf("\n%zu seeks a run; %zu snapshots take %.1f MB\n", count, snapshots, bytes / 1e6);

  // A seek forward from the first refresh to the last but one, before any snapshot past it.
  std::vector<double> first;
  for (int run = 0; run < runs; ++run) {
    Timeline timeline;
    SeekingHost host(timeline, {});
    ShowSetup setup;
    setup.host = &host;
    setup.seed = 7;
    const Clock::time_point start = Clock::now();
    timeline.SeekTo(From);
    timeline.Play(setup, [](const SceneRun&) {});
    first.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("\nforward to %lld before it was ever played (the show's own work):\n",
              static_cast<long long>(From));
  PrintRow("1 to 2680", first);
  return 0;
}
