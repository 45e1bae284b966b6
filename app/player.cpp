// The program's host and its way of playing the show.
#include "app/player.h"

#include <cstdio>

#include "display/heap.h"
#include "display/setup.h"
#include "hosts/headless_host.h"

// Settles from the options whether the show runs headless or in a window, once or in rounds, then
// plays it that way. MakeHost must succeed before Play, which passes on the host it stored. The
// window settings point at this object's own timeline and round, so it must stay in place while
// the host lives.
ShowPlayer::ShowPlayer(const Options& options)
    : headless_(options.headless || !options.still.empty()),
      window_(options.window),
      saver_(DrawsIntoSaverWindow(options.window) || options.window.endsOnInput),
      looping_(options.loop || saver_),
      seeded_(options.seed.has_value()),
      heap_(options.heap) {
  window_.timeline = &timeline_;
  if (looping_) {
    // The screen saver without --loop gets 0 here, which plays until the window closes.
    round_.rounds = options.loop.value_or(0);
    window_.round = &round_;
  }
}

bool ShowPlayer::MakeHost(std::int64_t first, bool restarts, std::string& problem) {
  if (first > 1) timeline_.SeekTo(first);
  timeline_.AllowRestarts(restarts);
  host_ = headless_ ? MakeHeadlessHost() : MakeWindowHost(window_, problem);
  if (host_ == nullptr) problem += "; try --headless --record show.mp4";
  return host_ != nullptr;
}

int ShowPlayer::Play(ShowSetup setup, const SceneObserver& observer) {
  setup.host = host_.get();
  setup.breakKeyPresses = !headless_;
  // Rounds are played without the observer, so it hears of no scene when looping.
  if (looping_) return PlayRounds(setup, headless_ ? nullptr : &timeline_, round_, seeded_);
  return headless_ ? RunShow(setup, observer) : timeline_.Play(setup, observer);
}

void ShowPlayer::PrintReplay() const {
  if (headless_ || saver_) return;
  std::string options = "--seed " + std::to_string(timeline_.Seed());
  if (heap_ != DefaultHeapCapacity) options += " --heap " + std::to_string(heap_);
  const std::string keys = FormatKeyLog(KeyLog());
  if (!keys.empty()) options += " --keys " + keys;
  std::fprintf(stderr, "bowaluret: this run replays with %s\n", options.c_str());
}
