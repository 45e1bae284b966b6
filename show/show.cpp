// The running order: start-up, the nine scenes in their fixed order, and the return to text mode.
// Nothing is cleared or restored between scenes; they hand over through the shared state.
#include "show/show.h"

#include <iterator>
#include <utility>

#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "display/setup.h"
#include "scenes/scenes.h"
#include "scenes/tables.h"
#include "show/snapshots.h"

namespace {

struct Scene {
  SceneName name;
  void (*play)();
};

const Scene Show[] = {
    {{"PlayTitleScene", "title"}, PlayTitleScene},
    {{"PlayPictureReveal", "reveal"}, PlayPictureReveal},
    {{"PlayPictureSlideAndSettle", "slide"}, PlayPictureSlideAndSettle},
    {{"PlayPictureFadeIn", "fade"}, PlayPictureFadeIn},
    {{"PlayRippleScene", "ripple"}, PlayRippleScene},
    {{"PlayCurtainScene", "curtain"}, PlayCurtainScene},
    {{"PlayErosionScene", "erosion"}, PlayErosionScene},
    {{"PlayWipeTransitions", "wipes"}, PlayWipeTransitions},
    {{"PlayFinale", "finale"}, PlayFinale},
};

// The show being played, for the snapshots at the resume points its scenes pass.
struct Playing {
  Snapshots* snapshots = nullptr;
  std::uint64_t seed = 0;
  std::vector<SceneRun> ended;  // the scenes that have ended
  std::size_t scene = 0;
  std::int64_t first = 0;
} Current;

void OfferSnapshot(void (*rest)(), bool sceneStart) {
  Current.snapshots->Offer(Current.seed, {Current.scene, Current.first, rest, sceneStart},
                           Current.ended);
}

void HearResumePoint(void (*rest)()) {
  OfferSnapshot(rest, false);
}

// The machine as before any show, set up for this one.
void PrepareMachine(ShowSetup& setup) {
  ResetMachine();
  UseHost(setup.host);
  for (RefreshSink* sink : setup.sinks) AddRefreshSink(sink);
  SetBreakKeyPresses(setup.breakKeyPresses);
}

// From the start, or from a point passed before.
void PlayShow(const SceneObserver& observer, const ResumePoint* from) {
  if (from == nullptr) {
    InitDisplayLayer();
    InitArt();
    InitPaletteAndTables();
  }
  for (std::size_t i = from != nullptr ? from->scene : 0; i < std::size(Show); ++i) {
    const bool resumed = from != nullptr && i == from->scene;
    Current.scene = i;
    Current.first = resumed ? from->first : RefreshCount() + 1;
    if (resumed) {
      from->rest();
    } else {
      if (Current.snapshots != nullptr) OfferSnapshot(Show[i].play, true);
      Show[i].play();
    }
    Current.ended.push_back({Show[i].name.operation, Current.first, RefreshCount()});
    observer(Current.ended.back());
  }
  SetTextMode();
}

// The scenes' resume points reach the set-up's snapshots while the show plays, the scenes that
// ended before `ended` with them.
class Listening {
 public:
  Listening(const ShowSetup& setup, std::vector<SceneRun> ended) {
    Current = {setup.snapshots, setup.seed, std::move(ended), 0, 0};
    ListenForResumePoints(setup.snapshots != nullptr ? HearResumePoint : nullptr);
  }
  ~Listening() { ListenForResumePoints(nullptr); }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
};

}  // namespace

const std::vector<SceneName>& SceneNames() {
  static const std::vector<SceneName> names = [] {
    std::vector<SceneName> list;
    for (const Scene& scene : Show) list.push_back(scene.name);
    return list;
  }();
  return names;
}

// The show on the prepared machine up to its end or its stop, whose exit code it gives: the one
// function that catches a stop. The web page's build lets only it catch, and names it: C linkage
// keeps that name whatever its parameters become, and as it is never inlined the catching stays
// in it.
extern "C" [[gnu::noinline]] int PlayShowUntilStopped(const SceneObserver* observer,
                                                      const ResumePoint* from) {
  try {
    PlayShow(*observer, from);
  } catch (const ShowStopped& stop) {
    return stop.exitCode;
  }
  return 0;
}

int RunShow(ShowSetup setup, const SceneObserver& observer) {
  PrepareMachine(setup);
  SetHeapCapacity(setup.heap);
  SetRandomSeed(setup.seed);
  SetKeyScript(std::move(setup.keys));
  const Listening listening(setup, {});
  return PlayShowUntilStopped(&observer, nullptr);
}

int ResumeShow(ShowSetup setup, const Snapshot& from, const SceneObserver& observer) {
  PrepareMachine(setup);
  from.machine.Restore(setup.keys);
  // The snapshot itself may be dropped while the show goes on.
  const ResumePoint at = from.at;
  const Listening listening(setup, from.scenes);
  return PlayShowUntilStopped(&observer, &at);
}
