// The program frame: start-up, the nine scenes in their fixed order, and the return to text mode.
#pragma once

#include <cstdint>
#include <functional>

struct SceneRun {
  const char* name;    // the scene's operation
  std::int64_t first;  // the first refresh while it ran
  std::int64_t last;   // the last refresh while it ran
};

using SceneObserver = std::function<void(const SceneRun&)>;

// Start-up, the show and SetTextMode; the observer hears of each scene once it has ended.
void RunShow(const SceneObserver& observer);
