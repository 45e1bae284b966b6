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
  int exitCode = 0;  // 0 after the show, or the code of a stop
};

// A run of the show with the seed, keys and heap of `asked`, headless and without its outputs:
// its scenes, its refreshes and how it ended.
ShowOutline OutlineShow(const ShowSetup& asked);

// The refresh shown at a show time: the last whose tick is not after it, at least the first.
std::int64_t RefreshAt(ShowTime time);

// The points of `options` in a run with this outline; false, with the problem, for a point past
// the show's end or a --to before the --from.
bool ResolveRange(const Options& options, const ShowOutline& outline, ShowRange& range,
                  std::string& problem);
