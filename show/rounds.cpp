// --loop and the screen saver: round after round, each the whole show from a machine made new.
#include "show/rounds.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <string>

int PlayRounds(ShowSetup setup, Timeline* timeline, LoopRound& round, bool fixedSeed) {
#ifdef __GLIBC__
  // Freeing the first round's heap would make the C library raise its threshold for mapping a
  // block of its own, and take the next round's heap from its common pool, which then stays
  // larger: with the threshold fixed, every round maps its heap anew and hands it back.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  const std::uint64_t firstSeed = setup.seed;
  const std::string lastScene = SceneNames().back().operation;
  for (round.number = 1;; ++round.number) {
    if (!fixedSeed) setup.seed = firstSeed + (round.number - 1);
    bool ended = false;
    const SceneObserver observer = [&](const SceneRun& scene) { ended = scene.name == lastScene; };
    const int exitCode =
        timeline != nullptr ? timeline->Play(setup, observer) : RunShow(setup, observer);
    if (exitCode != 0 || !ended || round.number == round.rounds) return exitCode;
  }
}
