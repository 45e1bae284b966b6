// Program entry: the command line, the host, the outputs, then the show.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/dump_art.h"
#include "app/options.h"
#include "app/range.h"
#include "app/seed.h"
#include "display/problem.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "hosts/window_host.h"
#include "output/frames_writer.h"
#include "output/output_file.h"
#include "output/progress.h"
#include "output/recorder.h"
#include "output/refresh_hashes.h"
#include "output/refresh_range.h"
#include "output/screenshot.h"
#include "output/sharing.h"
#include "show/rounds.h"
#include "show/show.h"
#include "show/timeline.h"

namespace {

constexpr const char* Version = "bowaluret 1.0.0";

// A bad option or value: its line, then the usage.
int UsageError(const std::string& message) {
  PrintProblem(message);
  std::fputs(Usage, stderr);
  return 2;
}

// An output that cannot be written: its line alone, which names it.
int FileProblem(const std::string& message) {
  PrintProblem(message);
  return 2;
}

// The directory is made when its parent exists; it must then take a file.
bool PrepareDirectory(const std::string& directory, std::string& problem) {
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    problem = "cannot make the directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  struct stat status = {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    problem = directory + " is not a directory";
    return false;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    problem = "cannot write into " + directory + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Completes every output. A run that failed (an error: exit code 1) leaves no output under its
// name, and an output that fails fails the run: its other outputs then go too. A run that a
// signal ended keeps those that complete. Each problem is said once: here those of Finish, while
// those that stopped the show were said as they did.
int FinishOutputs(const std::vector<RefreshSink*>& sinks, int exitCode) {
  const bool failed = exitCode != 0 && exitCode < 128;
  for (RefreshSink* sink : sinks) {
    if (!failed && !sink->Finish()) {
      PrintProblem(sink->Problem());
      if (exitCode == 0) exitCode = 1;
    }
  }
  if (exitCode == 1) {
    for (RefreshSink* sink : sinks) sink->Abandon();
  }
  LeaveLiveOutputs();
  return exitCode;
}

// The art dump runs the show's start-up alone, which stops the program where the heap is short.
int DumpArtInto(const std::string& directory, std::size_t heap) {
  std::string problem;
  if (!PrepareDirectory(directory, problem)) return FileProblem(problem);
  std::unique_ptr<Host> host = MakeHeadlessHost();
  ResetMachine();
  UseHost(host.get());
  SetHeapCapacity(heap);
  try {
    if (!DumpArt(directory, problem)) return FileProblem(problem);
  } catch (const ShowStopped& stop) {
    return stop.exitCode;
  }
  return 0;
}

// The options that replay the run just played, every one that changes its refreshes: its seed,
// its heap where not the default, and its key log.
void PrintReplay(std::uint64_t seed, std::size_t heap) {
  std::string options = "--seed " + std::to_string(seed);
  if (heap != DefaultHeapCapacity) options += " --heap " + std::to_string(heap);
  const std::string keys = FormatKeyLog(KeyLog());
  if (!keys.empty()) options += " --keys " + keys;
  std::fprintf(stderr, "bowaluret: this run replays with %s\n", options.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit shows as a failed write (EFBIG) that names its file, never as a fatal
  // signal; ffmpeg inherits this.
  signal(SIGXFSZ, SIG_IGN);
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(Help, stdout);
    std::fputs(Usage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(Version);
    return 0;
  }
  // Settings that the recording's format cannot take are a usage error, as a bad value is.
  if (!options.record.empty()) {
    const std::string problem = RecordSettingsProblem(
        options.record, {options.recordWidth, options.recordHeight, options.recordEvenBlocks,
                         options.recordRate, options.recordFilter});
    if (!problem.empty()) return UsageError(problem);
  }
  if (!options.dumpArt.empty()) return DumpArtInto(options.dumpArt, options.heap);

  ShowSetup setup;
  setup.seed = options.seed ? *options.seed : TimeOfDaySeed();
  setup.keys = options.keys;
  setup.heap = options.heap;
  const bool headless = options.headless || !options.still.empty();
  setup.breakKeyPresses = !headless;

  // A point of the show is found in a run of it without outputs, before anything is written;
  // so is the end of the show for the progress line of a headless run at a terminal. A signal
  // during that run ends the program as it ends the show.
  std::string problem;
  ShowRange range;
  const bool progress = headless && options.still.empty() && isatty(STDERR_FILENO) == 1;
  std::int64_t lastShown = 0;  // the last refresh the outputs get
  if (options.from || options.to || options.stillAt || progress) {
    const ShowOutline outline = OutlineShow(setup);
    if (outline.exitCode > 128) return outline.exitCode;
    if (!ResolveRange(options, outline, range, problem)) return UsageError(problem);
    lastShown = std::min(range.last, outline.refreshes);
  }

  // Two outputs never write one file; each makes its file (the frames writer its folder and
  // lock) before the show, so that what cannot be written is found before it.
  problem = SharedFileProblem(
      options.frames,
      {{"--hashes", options.hashes}, {"--record", options.record}, {"--still", options.still}});
  if (!problem.empty()) return FileProblem(problem);
  std::unique_ptr<FramesWriter> frames;
  if (!options.frames.empty()) {
    frames = MakeFramesWriter(options.frames);
    if (frames->InUse()) {
      PrintProblem(frames->Problem());
      return 1;
    }
    if (!frames->Problem().empty()) return FileProblem(frames->Problem());
  }

  std::unique_ptr<RefreshSink> hashes;
  if (!options.hashes.empty()) {
    hashes = MakeRefreshHashWriter(options.hashes);
    if (!hashes->Problem().empty()) return FileProblem(hashes->Problem());
  }

  std::unique_ptr<RefreshSink> recorder;
  if (!options.record.empty()) {
    const RecordSettings settings = {options.recordWidth, options.recordHeight,
                                     options.recordEvenBlocks, options.recordRate,
                                     options.recordFilter};
    recorder = MakeRecorder(options.record, settings, problem);
    if (recorder == nullptr) return FileProblem(problem);
  }

  std::unique_ptr<RefreshSink> still;
  if (!options.still.empty()) {
    still = MakeStillWriter(options.still, range.still, options.window.filter);
    if (!still->Problem().empty()) return FileProblem(still->Problem());
  }

  // In the window the show plays on a timeline; --from is its first seek.
  Timeline timeline;
  WindowSettings window = options.window;
  window.timeline = &timeline;
  // The screen saver plays until its window goes.
  const bool saver = DrawsIntoSaverWindow(window);
  LoopRound round;
  const bool looping = options.loop || saver;
  if (looping) {
    round.rounds = options.loop.value_or(0);
    window.round = &round;
  }
  if (range.first > 1) timeline.SeekTo(range.first);
  // Seeking back starts the show again, which the outputs must not see twice.
  timeline.AllowRestarts(options.frames.empty() && options.hashes.empty() &&
                         options.record.empty());
  std::unique_ptr<Host> host = headless ? MakeHeadlessHost() : MakeWindowHost(window, problem);
  if (host == nullptr) {
    PrintProblem(problem + "; try --headless --record show.mp4");
    return 1;
  }
  setup.host = host.get();

  std::vector<RefreshSink*> outputs;
  std::vector<std::unique_ptr<RefreshSink>> parts;
  for (RefreshSink* sink :
       {static_cast<RefreshSink*>(frames.get()), hashes.get(), recorder.get(), still.get()}) {
    if (sink == nullptr) continue;
    outputs.push_back(sink);
    EnterLiveOutput(*sink);
    parts.push_back(RefreshesBetween(*sink, range.first, range.last));
    setup.sinks.push_back(parts.back().get());
  }
  std::unique_ptr<RefreshSink> shown;
  if (progress) {
    shown = MakeProgress(stderr, range.first, lastShown);
    parts.push_back(RefreshesBetween(*shown, range.first, range.last));
    setup.sinks.push_back(parts.back().get());
  }
  // A still is taken on the way; alone, the run needs to go no further.
  const bool stillAlone = outputs.size() == 1 && still != nullptr;
  const std::unique_ptr<RefreshSink> stop = StopAfter(stillAlone ? range.still : range.last);
  setup.sinks.push_back(stop.get());

  std::vector<SceneRun> scenes;
  const SceneObserver observer = [&](const SceneRun& scene) {
    scenes.push_back(scene);
    if (frames != nullptr && !frames->SceneEnded(scene)) {
      PrintProblem(frames->Problem());
      StopShow(1);
    }
  };
  int exitCode = 0;
  if (looping) {
    exitCode = PlayRounds(setup, headless ? nullptr : &timeline, round, options.seed.has_value());
  } else {
    exitCode = headless ? RunShow(setup, observer) : timeline.Play(setup, observer);
  }
  if (shown != nullptr) shown->Finish();
  const int finished = FinishOutputs(outputs, exitCode);
  if (finished == 0 && !options.record.empty()) {
    PrintSharingLine(options.record, scenes, range.first, range.last);
  }
  // The screen saver may show what the program prints on its screen.
  if (!headless && !saver) PrintReplay(timeline.Seed(), setup.heap);
  std::fflush(stdout);
  return finished;
}
