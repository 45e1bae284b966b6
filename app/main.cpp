// The program: the command line, the range, the outputs, the host, then the show.
#include "app/main.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/dump_art.h"
#include "app/outputs.h"
#include "app/player.h"
#include "app/range.h"
#include "app/seed.h"
#include "display/problem.h"

namespace {

constexpr const char* Version = "bowaluret 1.0.0";

// A bad option or value: its line, then the usage.
int UsageError(const std::string& message) {
  PrintProblem(message);
  std::fputs(Usage, stderr);
  return 2;
}

}  // namespace

int RunProgram(std::vector<std::string> arguments) {
  // The arguments go once parsed: a long --keys is none of the show's memory.
  const ParsedOptions parsed = ParseOptions(std::exchange(arguments, {}));
  if (!parsed.error.empty()) return UsageError(parsed.error);
  return RunProgram(parsed.options);
}

int RunProgram(const Options& options) {
  if (options.help) {
    std::fputs(Help, stdout);
    std::fputs(Usage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(Version);
    return 0;
  }
  if (const std::string problem = RecordingProblem(options); !problem.empty()) {
    return UsageError(problem);
  }
  if (!options.dumpArt.empty()) return DumpArtInto(options.dumpArt, options.heap);

  ShowSetup setup = ShowSetupOf(options);
  ShowPlayer player(options);
  // A point of the show is found in a run of it without outputs, before anything is written; so
  // is the end of the show for the progress line of a headless run at a terminal. A signal during
  // that run ends the program as it ends the show.
  const bool progress = player.Headless() && options.still.empty() && ErrorsToTerminal();
  ShowRange range;
  std::int64_t lastShown = 0;  // the last refresh the outputs get
  if (options.from || options.to || options.stillAt || progress) {
    const ShowOutline outline = OutlineShow(setup);
    if (outline.exitCode > 128) return outline.exitCode;
    std::string problem;
    if (!ResolveRange(options, outline, range, problem)) return UsageError(problem);
    lastShown = std::min(range.last, outline.refreshes);
  }

  // Every output makes its file before the show, and then the host opens: what cannot be had is
  // found before the show starts.
  Outputs outputs(range);
  if (const int code = outputs.Make(options); code != 0) return code;
  std::string problem;
  if (!player.MakeHost(range.first, outputs.Empty(), problem)) {
    PrintProblem(problem);
    return 1;
  }
  outputs.Attach(setup, progress, lastShown);
  const int exitCode =
      player.Play(setup, [&outputs](const SceneRun& scene) { outputs.SceneEnded(scene); });
  const int finished = outputs.Finish(exitCode);
  player.PrintReplay();
  std::fflush(stdout);
  return finished;
}
