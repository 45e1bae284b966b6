// How the program plays the show: headless as fast as it runs, or in the window on a timeline
// that the person drives; once, or round after round (--loop, and the screen saver until its
// window goes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/options.h"
#include "display/host.h"
#include "hosts/window_host.h"
#include "show/rounds.h"
#include "show/show.h"
#include "show/timeline.h"

class ShowPlayer {
 public:
  explicit ShowPlayer(const Options& options);
  ShowPlayer(const ShowPlayer&) = delete;
  ShowPlayer& operator=(const ShowPlayer&) = delete;

  // Headless where asked, and for a still.
  bool Headless() const { return headless_; }
  // The host: the headless one, or the window, where the show starts at refresh `first` (its
  // first seek). Seeking back starts the show again, which outputs must not see twice: `restarts`
  // only where there are none. False, with the problem, where no window opens.
  bool MakeHost(std::int64_t first, bool restarts, std::string& problem);
  // Plays the show with `setup` on the host and its exit code; the observer hears of each scene
  // of a single run.
  int Play(ShowSetup setup, const SceneObserver& observer);
  // The options that replay the run just played on stderr, every one that changes its refreshes
  // (its seed, its heap where not the default, and its key log), where a person watched it: in
  // the window, but not the screen saver's, which may show what the program prints on its screen.
  void PrintReplay() const;

 private:
  bool headless_;
  WindowSettings window_;
  bool saver_;
  bool looping_;
  bool seeded_;  // the seed was asked for: every round plays it
  std::size_t heap_;
  Timeline timeline_;
  LoopRound round_;
  std::unique_ptr<Host> host_;
};
