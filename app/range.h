// The points of the command line (--from, --to, --still) as refreshes of the show.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/options.h"
#include "show/show.h"

struct ShowRange {
  std::int64_t first = 1;
  std::int64_t last = std::numeric_limits<std::int64_t>::max();
  std::int64_t still = 0;  // 0: no still
};

// What a run of the show gave: its scenes (each once it ended) and its refreshes.
struct ShowOutline {
  std::vector<SceneRun> scenes;
  std::int64_t refreshes = 0;
  int exitCode = 0;     // 0 after the show, or the code of a stop (128 + N for signal N)
  std::string problem;  // what the stop would have said (out of memory), left to the real run
};

// A run of the show with the seed, keys and heap of `asked`, headless, without its outputs and
// quiet: its scenes, its refreshes and how it ended.
ShowOutline OutlineShow(const ShowSetup& asked);

// The refresh shown at a show time: the last whose tick is not after it, at least the first.
std::int64_t RefreshAt(ShowTime time);

// The points of `options` in a run with this outline; false, with the problem, for a point past
// the show's end, a --to before the --from, or a --still outside --from..--to. A show that
// stopped early (short of memory) stops there again in the real run: a point past its end is
// taken as it is, a scene it never finished as one refresh past that end.
bool ResolveRange(const Options& options, const ShowOutline& outline, ShowRange& range,
                  std::string& problem);
