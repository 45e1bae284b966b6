// Plays the whole show on a headless host several times and prints, per scene, the refreshes,
// the work time of a refresh (median, 99th percentile, maximum) and the bound set by memory:
// the bytes a frame of the scene must move at this machine's memcpy speed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "display/host.h"
#include "frame/show.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole-page moves of a frame of each scene: copies, fills, the flame scroll, the finale's
// shift (the finale's figure is the mean over its 341 walk-in and 66 giant frames).
const std::map<std::string, double> BytesPerFrame = {
    {"PlayTitleScene", 2 * 64000 + 62720},
    {"PlayPictureReveal", 64000},
    {"PlayPictureSlideAndSettle", 2 * 64000},
    {"PlayPictureFadeIn", 0},
    {"PlayRippleScene", 2 * 64000},
    {"PlayCurtainScene", 2 * 64000},
    {"PlayErosionScene", 3 * 64000},
    {"PlayWipeTransitions", 64000},
    {"PlayFinale",
     (341.0 * (3 * 64000 + 64000 * 5 / 320) + 240.0 * 56000 + 66.0 * 2 * 64000) / 407.0},
};

// The headless host's virtual clock, noting the wall time of every refresh.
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
  std::vector<double> micros;
};

// One run in a child process, so that every run starts from a fresh program state; the child
// writes "name count t1 t2 …" lines into the pipe.
std::vector<SceneTimes> RunOnce(std::uint64_t seed, const std::vector<ShowTime>& keys) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    TimedHost host;
    UseHost(&host);
    SetRandomSeed(seed);
    SetKeyScript(keys);
    std::vector<SceneRun> scenes;
    RunShow([&](const SceneRun& scene) { scenes.push_back(scene); });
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

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1) {
    std::fprintf(stderr, "usage: show_bench [RUNS]\n");
    return 2;
  }
  // A key early in the title, then none: the shortest title and the other scenes in full.
  const std::vector<ShowTime> keys = {2 * TimeUnitsPerSecond};

  std::vector<SceneTimes> total;
  for (int run = 0; run < runs; ++run) {
    const std::vector<SceneTimes> scenes = RunOnce(7, keys);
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

  std::printf("memcpy of a 64,000-byte page: %.2f us (%.1f GB/s)\n", pageCopy,
              64000 / pageCopy / 1000);
  std::printf("%d runs, seed 7, a key at 2 s\n\n", runs);
  std::printf("%-27s %9s %9s %9s %9s %9s %7s\n", "scene", "refreshes", "median", "p99", "max",
              "bound", "ratio");
  std::printf("%-27s %9s %9s %9s %9s %9s %7s\n", "", "a run", "us", "us", "us", "us", "mean/bd");
  double work = 0;
  std::size_t refreshes = 0;
  for (const SceneTimes& scene : total) {
    double sum = 0;
    for (double m : scene.micros) sum += m;
    work += sum;
    refreshes += scene.micros.size();
    const auto found = BytesPerFrame.find(scene.name);
    const double bound = found == BytesPerFrame.end() ? 0 : found->second / 64000 * pageCopy;
    const double mean = scene.micros.empty() ? 0 : sum / static_cast<double>(scene.micros.size());
    char ratio[16] = "-";
    if (bound > 0) std::snprintf(ratio, sizeof ratio, "%.2f", mean / bound);
    const double max =
        scene.micros.empty() ? 0 : *std::max_element(scene.micros.begin(), scene.micros.end());
    std::printf("%-27s %9zu %9.1f %9.1f %9.1f %9.1f %7s\n", scene.name.c_str(),
                scene.micros.size() / static_cast<std::size_t>(runs), Percentile(scene.micros, 0.5),
                Percentile(scene.micros, 0.99), max, bound, ratio);
  }
  std::printf("\nwhole show: %.1f ms of work a run, %.0f refreshes per second\n",
              work / runs / 1000, static_cast<double>(refreshes) / (work / 1e6));
  return 0;
}
