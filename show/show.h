// The running order: start-up, the nine scenes in their fixed order, and the return to text mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "display/heap.h"
#include "display/host.h"

struct SceneRun {
  const char* name;    // the scene's operation
  std::int64_t first;  // the first refresh while it ran
  std::int64_t last;   // the last refresh while it ran
};

using SceneObserver = std::function<void(const SceneRun&)>;

// A scene of the show: its operation's name (as scenes.tsv gives it) and its short name.
struct SceneName {
  const char* operation;
  const char* brief;
};
// The nine scenes in their order.
const std::vector<SceneName>& SceneNames();

// A point of the show where the machine holds all of its state (display/machine_state.h): a
// scene's start, or the top of a frame of a scene's loop.
struct ResumePoint {
  std::size_t scene;   // its index in SceneNames()
  std::int64_t first;  // the scene's first refresh
  void (*rest)();      // from the machine as it stands here, plays the scene on to its end
  bool sceneStart;
};

class Snapshots;
struct Snapshot;

// Everything a show depends on besides the code: the same set-up gives the same refreshes.
struct ShowSetup {
  Host* host = nullptr;
  std::uint64_t seed = 0;
  std::vector<ShowTime> keys;  // show times of the scripted key presses
  std::size_t heap = DefaultHeapCapacity;
  bool breakKeyPresses = true;      // Ctrl+C in the terminal presses a key
  std::vector<RefreshSink*> sinks;  // they see every refresh besides the host
  Snapshots* snapshots = nullptr;   // offered the machine at every resume point the show passes
};

// The whole show from a machine made new, on the set-up's host and sinks; the observer hears of
// each scene once it has ended. The result is the exit code: 0 after the show, or the code of a
// stop (a closed window, a fatal error, a signal) wherever it came. The sinks are left to finish.
// The set-up is taken by value: its key script moves into the machine.
int RunShow(ShowSetup setup, const SceneObserver& observer);
// The show from a snapshot that a run of the same set-up took (show/snapshots.h): its machine put
// back on the set-up's host and sinks, with the set-up's keys as the key log, the show goes on
// from the snapshot's point (its scene and those after) as that run did. The observer hears of
// those scenes.
int ResumeShow(ShowSetup setup, const Snapshot& from, const SceneObserver& observer);
