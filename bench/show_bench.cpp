// Plays the whole show on a headless host several times and prints, per scene, the refreshes,
// the work time of a refresh (median, 99th percentile, maximum) and the bound set by memory:
// the bytes the scene's frames must move as whole blocks, at this machine's memcpy speed.
// Build and run: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
// ninja -C build/release show_bench && build/release/show_bench [RUNS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// The headless host's virtual clock, noting the wall time of every refresh. Work is what happens
// between two refreshes; the virtual clock never waits.
class TimedHost final : public Host {
 public:
  std::vector<double> refreshMicros;  // wall time since the refresh before

  void OpenScreen() override { last_ = Clock::now(); }
  void CloseScreen() override {}
  ShowTime Now() override { return now_; }
  void WaitUntil(ShowTime when) override { now_ = std::max(now_, when); }
  void Refresh(std::int64_t, const Screen&) override {
    const Clock::time_point now = Clock::now();
    refreshMicros.push_back(std::chrono::duration<double, std::micro>(now - last_).count());
    last_ = now;
  }
  void PollEvents() override {}

 private:
  ShowTime now_ = 0;
  Clock::time_point last_;
};

struct SceneTimes {
  std::string name;
  std::vector<double> micros;  // a refresh each
};

// One run in a child process, so that every run starts from a fresh program state; the child
// writes "name count t1 t2 …" lines into the pipe.
std::vector<SceneTimes> RunOnce() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    TimedHost host;
    ShowSetup setup;
    setup.host = &host;
    setup.seed = Seed;
    setup.keys = {KeyTime};
    std::vector<SceneRun> scenes;
    RunShow(setup, [&](const SceneRun& scene) { scenes.push_back(scene); });
    std::FILE* out = fdopen(pipeEnds[1], "w");
    for (const SceneRun& scene : scenes) {
      std::fprintf(out, "%s %lld", scene.name,
                   static_cast<long long>(scene.last - scene.first + 1));
      for (std::int64_t k = scene.first; k <= scene.last; ++k) {
        std::fprintf(out, " %.3f", host.refreshMicros[static_cast<std::size_t>(k - 1)]);
      }
      std::fputc('\n', out);
    }
    std::fclose(out);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::FILE* in = fdopen(pipeEnds[0], "r");
  std::vector<SceneTimes> scenes;
  char name[64];
  long long count = 0;
  while (std::fscanf(in, "%63s %lld", name, &count) == 2) {
    SceneTimes scene{name, {}};
    for (long long k = 0; k < count; ++k) {
      double micros = 0;
      if (std::fscanf(in, "%lf", &micros) != 1) break;
      scene.micros.push_back(micros);
    }
    scenes.push_back(scene);
  }
  std::fclose(in);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "show_bench: the show did not end normally\n");
    std::exit(1);
  }
  return scenes;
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

// ---- What each scene must move ----
// Whole-page copies and fills, the flame scroll and the finale's shift, in bytes, for the
// refreshes a row covers. Pixel work (texts, reliefs, folds, growth) is not counted: it is what
// the ratio shows beyond the bound.

// The title without its first refresh, which also holds the start-up. A frame scrolls 62,720
// bytes and copies WorkPage to BackPage; from the key on (or t ≥ 300) it saves BackPage on
// SparePage; from t > -150 on it flips. One refresh a frame; with the key the last frame has
// t = 251, so the frames with t > -150 are the last 401.
double TitleBytes(std::size_t frames) {
  const ShowTime period = RefreshPeriod;
  // Frame f samples the key at show time (f - 1) periods.
  const std::size_t keyFrame = static_cast<std::size_t>((KeyTime + period - 1) / period) + 1;
  double bytes = 0;
  for (std::size_t f = 2; f <= frames; ++f) {
    bytes += 62720 + Page;
    if (f >= keyFrame) bytes += Page;
    if (f + 401 > frames) bytes += Page;
  }
  return bytes;
}

// The finale's walk-in: 341 frames of three page copies and the black strip (5 × 200 bytes),
// the 56,000-byte shift in the 240 frames from x = 81 on. Its refreshes are the finale's first
// 341: each flip waits for the refresh that shows the frame before.
constexpr std::size_t WalkInFrames = 341;
constexpr double WalkInBytes = WalkInFrames * (3 * Page + 1000) + 240 * 56000.0;
// The giant walk: 66 frames of a page clear and a flip (the blocks, 8 × 7 bytes each, not
// counted). The first waits for no refresh, so its 66 frames fall in the finale's last 65.
constexpr std::size_t GiantRefreshes = 65;
constexpr double GiantBytes = 66 * 2 * Page;

// The scenes that run the same frames in every run with the bench's key.
double SceneBytes(const std::string& name, std::size_t refreshes) {
  if (name == "PlayTitleScene") return TitleBytes(refreshes + 1);
  // three copies before the 31 frames, then a flip a frame
  if (name == "PlayPictureReveal") return (3 + 31) * Page;
  // 205 frames of BackPage to WorkPage and a flip
  if (name == "PlayPictureSlideAndSettle") return 205 * 2 * Page;
  // one flip; the fade itself writes the palette alone
  if (name == "PlayPictureFadeIn") return Page;
  // 251 frames restore WorkPage from SparePage, 250 of them are flipped
  if (name == "PlayRippleScene") return (251 + 250) * Page;
  // the frozen frame saved, 131 frames of a restore and a flip, the erosion's background saved
  if (name == "PlayCurtainScene") return (1 + 131 * 2 + 1) * Page;
  // 441 frames of three page copies
  if (name == "PlayErosionScene") return 441 * 3 * Page;
  // five snapshots and 152 flips
  if (name == "PlayWipeTransitions") return (5 + 152) * Page;
  if (name == "PlayFinale") return WalkInBytes + GiantBytes;
  return 0;
}

struct Row {
  std::string name;
  std::vector<double> micros;
  double bytes = 0;  // moved in one run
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
  const double bound = perRun == 0 ? 0 : row.bytes / perRun / Page * pageCopy;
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
    if (total.empty()) {
      total = scenes;
      continue;
    }
    for (std::size_t i = 0; i < scenes.size() && i < total.size(); ++i) {
      total[i].micros.insert(total[i].micros.end(), scenes[i].micros.begin(),
                             scenes[i].micros.end());
    }
  }
  const double pageCopy = MeasurePageCopy();

  // The rows: the start-up (to the first refresh, which also holds the title's first frame),
  // the scenes, and the finale's two phases beside it.
  std::vector<Row> rows;
  Row startUp{"start-up, first title frame", {}, 0};
  double work = 0;
  std::size_t refreshes = 0;
  for (const SceneTimes& scene : total) {
    for (double m : scene.micros) work += m;
    refreshes += scene.micros.size();
    const std::size_t perRun = scene.micros.size() / static_cast<std::size_t>(runs);
    Row row{scene.name, {}, 0};
    if (scene.name == "PlayTitleScene") {
      for (std::size_t k = 0; k < scene.micros.size(); ++k) {
        (k % perRun == 0 ? startUp.micros : row.micros).push_back(scene.micros[k]);
      }
      row.bytes = SceneBytes(scene.name, perRun - 1);
      rows.push_back(startUp);
    } else {
      row.micros = scene.micros;
      row.bytes = SceneBytes(scene.name, perRun);
    }
    rows.push_back(row);
    if (scene.name == "PlayFinale") {
      Row walkIn{"  walk-in", {}, WalkInBytes};
      Row giant{"  giant walk", {}, GiantBytes};
      for (std::size_t k = 0; k < scene.micros.size(); ++k) {
        const std::size_t index = k % perRun;
        if (index < WalkInFrames) walkIn.micros.push_back(scene.micros[k]);
        if (index + GiantRefreshes >= perRun) giant.micros.push_back(scene.micros[k]);
      }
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
