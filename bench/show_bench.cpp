// Plays the whole show on a headless host several times and prints, per scene, the refreshes,
// the work time of a refresh (median, 99th percentile, maximum) and the bound set by memory:
// the bytes the scene's frames moved as whole blocks (page copies and clears, the flames'
// scroll, the finale's shift), counted by the machine, at this machine's memcpy speed. Pixel
// work (texts, reliefs, folds, growth) is not counted: it is what the ratio shows beyond the
// bound.
// Build and run: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
// ninja -C build/release show_bench && build/release/show_bench [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/host.h"
#include "display/setup.h"
#include "show/show.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double Page = 64000;
// A key at 2 s of the show: the title ends at its first frame with t > 250, and every later
// scene runs in full (the ripple scene flushes the key before it starts).
constexpr ShowTime KeyTime = 2 * TimeUnitsPerSecond;
constexpr std::uint64_t Seed = 7;

// The headless host's virtual clock, noting the wall time of every refresh and the bytes the
// machine's block moves wrote before it. Work is what happens between two refreshes; the virtual
// clock never waits.
class TimedHost final : public Host {
 public:
  std::vector<double> refreshMicros;        // wall time since the refresh before
  std::vector<std::uint64_t> refreshBytes;  // block bytes moved since the refresh before

  void OpenScreen() override {
    last_ = Clock::now();
    lastBytes_ = BlockBytesMoved();
  }
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t, const Screen&) override {
    const Clock::time_point now = Clock::now();
    refreshMicros.push_back(std::chrono::duration<double, std::micro>(now - last_).count());
    last_ = now;
    const std::uint64_t bytes = BlockBytesMoved();
    refreshBytes.push_back(bytes - lastBytes_);
    lastBytes_ = bytes;
  }
  void PollEvents() override {}

 private:
  Clock::time_point last_;
  std::uint64_t lastBytes_ = 0;
};

struct SceneTimes {
  std::string name;
  std::vector<double> micros;        // a refresh each
  std::vector<std::uint64_t> bytes;  // a refresh each
};

// One run of the whole show, in this process: every run starts from a machine made new. Empty
// when the show did not end normally.
std::vector<SceneTimes> RunOnce() {
  TimedHost host;
  ShowSetup setup;
  setup.host = &host;
  setup.seed = Seed;
  setup.keys = {KeyTime};
  std::vector<SceneRun> scenes;
  if (RunShow(setup, [&](const SceneRun& scene) { scenes.push_back(scene); }) != 0) return {};
  std::vector<SceneTimes> times;
  for (const SceneRun& scene : scenes) {
    SceneTimes row{scene.name, {}, {}};
    for (std::int64_t k = scene.first; k <= scene.last; ++k) {
      row.micros.push_back(host.refreshMicros[static_cast<std::size_t>(k - 1)]);
      row.bytes.push_back(host.refreshBytes[static_cast<std::size_t>(k - 1)]);
    }
    times.push_back(row);
  }
  return times;
}

// Microseconds for one 64,000-byte memcpy between two pages, the best of many.
double MeasurePageCopy() {
  std::vector<unsigned char> a(64000, 1), b(64000, 2);
  double best = 1e9;
  for (int round = 0; round < 50; ++round) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 200; ++i) {
      std::memcpy(i % 2 ? a.data() : b.data(), i % 2 ? b.data() : a.data(), 64000);
      asm volatile("" ::: "memory");
    }
    best = std::min(best,
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 200);
  }
  return best;
}

// The finale's two phases: the walk-in, then a second's pause in which no block moves, then the
// giant walk. The pause is the longest run of refreshes without a block move.
std::size_t PauseStart(const std::vector<std::uint64_t>& bytes, std::size_t& pauseEnd) {
  std::size_t best = 0, bestLength = 0;
  for (std::size_t k = 0; k < bytes.size();) {
    std::size_t end = k;
    while (end < bytes.size() && bytes[end] == 0) ++end;
    if (end - k > bestLength) {
      best = k;
      bestLength = end - k;
    }
    k = end + 1;
  }
  pauseEnd = best + bestLength;
  return best;
}

struct Row {
  std::string name;
  std::vector<double> micros;
  double bytes = 0;  // moved in all runs

  void Add(double micro, std::uint64_t moved) {
    micros.push_back(micro);
    bytes += static_cast<double>(moved);
  }
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void PrintRow(const Row& row, int runs, double pageCopy) {
  double sum = 0;
  for (double m : row.micros) sum += m;
  const std::size_t count = row.micros.size();
  const double mean = count == 0 ? 0 : sum / static_cast<double>(count);
  const double perRun = static_cast<double>(count) / runs;
  const double bound = count == 0 ? 0 : row.bytes / static_cast<double>(count) / Page * pageCopy;
  char ratio[16] = "-";
  if (bound > 0) std::snprintf(ratio, sizeof ratio, "%.2f", mean / bound);
  const double max = count == 0 ? 0 : *std::max_element(row.micros.begin(), row.micros.end());
  std::printf("%-27s %9.0f %8.1f %8.1f %8.1f %8.1f %8.2f %7s\n", row.name.c_str(), perRun,
              Percentile(row.micros, 0.5), Percentile(row.micros, 0.99), max, mean, bound, ratio);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1 || argc > 2) {
    std::fprintf(stderr, "usage: show_bench [RUNS]\n");
    return 2;
  }

  std::vector<SceneTimes> total;
  for (int run = 0; run < runs; ++run) {
    const std::vector<SceneTimes> scenes = RunOnce();
    if (scenes.empty()) {
      std::fprintf(stderr, "show_bench: the show did not end normally\n");
      return 1;
    }
    if (total.empty()) {
      total = scenes;
      continue;
    }
    for (std::size_t i = 0; i < scenes.size() && i < total.size(); ++i) {
      total[i].micros.insert(total[i].micros.end(), scenes[i].micros.begin(),
                             scenes[i].micros.end());
      total[i].bytes.insert(total[i].bytes.end(), scenes[i].bytes.begin(), scenes[i].bytes.end());
    }
  }
  const double pageCopy = MeasurePageCopy();

  // The rows: the start-up (to the first refresh, which also holds the title's first frame),
  // the scenes, and the finale's two phases beside it.
  std::vector<Row> rows;
  double work = 0;
  std::size_t refreshes = 0;
  for (const SceneTimes& scene : total) {
    for (double m : scene.micros) work += m;
    refreshes += scene.micros.size();
    const std::size_t perRun = scene.micros.size() / static_cast<std::size_t>(runs);
    Row row{scene.name, {}, 0};
    Row startUp{"start-up, first title frame", {}, 0};
    Row walkIn{"  walk-in", {}, 0};
    Row giant{"  giant walk", {}, 0};
    std::size_t pauseEnd = 0;
    const std::size_t pause =
        PauseStart({scene.bytes.begin(), scene.bytes.begin() + perRun}, pauseEnd);
    for (std::size_t k = 0; k < scene.micros.size(); ++k) {
      const std::size_t index = k % perRun;
      if (scene.name == "PlayTitleScene" && index == 0) {
        startUp.Add(scene.micros[k], scene.bytes[k]);
        continue;
      }
      row.Add(scene.micros[k], scene.bytes[k]);
      if (index < pause) walkIn.Add(scene.micros[k], scene.bytes[k]);
      if (index >= pauseEnd) giant.Add(scene.micros[k], scene.bytes[k]);
    }
    if (scene.name == "PlayTitleScene") rows.push_back(startUp);
    rows.push_back(row);
    if (scene.name == "PlayFinale") {
      rows.push_back(walkIn);
      rows.push_back(giant);
    }
  }

  std::printf("memcpy of a 64,000-byte page: %.2f us (%.1f GB/s)\n", pageCopy,
              64000 / pageCopy / 1000);
  std::printf("%d runs, seed %llu, a key at 2 s; times in us a refresh\n\n", runs,
              static_cast<unsigned long long>(Seed));
  std::printf("%-27s %9s %8s %8s %8s %8s %8s %7s\n", "scene", "refreshes", "median", "p99", "max",
              "mean", "bound", "ratio");
  for (const Row& row : rows) PrintRow(row, runs, pageCopy);
  std::printf("\nwhole show: %.1f ms of work a run, %.0f refreshes per second\n",
              work / runs / 1000, static_cast<double>(refreshes) / (work / 1e6));
  return 0;
}
