// --loop and the screen saver: the show round after round, on a timeline where a person watches.
#pragma once

#include <cstdint>

#include "show/show.h"
#include "show/timeline.h"

// Where a loop of the show stands, for the info overlay; the window stays open from one round to
// the next.
struct LoopRound {
  std::uint64_t number = 0;  // the round playing, from 1
  std::uint64_t rounds = 0;  // how many the loop plays; 0: until the window closes
};

// The show again and again, each round from a machine made new with a seed of its own (the
// set-up's every time with `fixedSeed`, else the next one each round) and the set-up's own key
// script, until the rounds are done or one stops before the show's end (a closed window, Ctrl+Q,
// a signal, an error). With a timeline every round plays on it, starting at rest: a seek or a
// step of the round before, even one that ran past its end, is not carried into it. The exit
// code of the last round.
int PlayRounds(ShowSetup setup, Timeline* timeline, LoopRound& round, bool fixedSeed);
