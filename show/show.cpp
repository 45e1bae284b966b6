// The running order: start-up, the nine scenes in their fixed order, and the return to text mode.
// Nothing is cleared or restored between scenes; they hand over through the shared state.
#include "show/show.h"

#include <utility>

#include "assets/art.h"
#include "display/display.h"
#include "display/setup.h"
#include "scenes/scenes.h"
#include "scenes/tables.h"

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

// The machine as before any show, set up for this one.
void PrepareMachine(ShowSetup& setup) {
  ResetMachine();
  UseHost(setup.host);
  for (RefreshSink* sink : setup.sinks) AddRefreshSink(sink);
  SetHeapCapacity(setup.heap);
  SetRandomSeed(setup.seed);
  SetKeyScript(std::move(setup.keys));
  SetBreakKeyPresses(setup.breakKeyPresses);
}

void PlayShow(const SceneObserver& observer) {
  InitDisplayLayer();
  InitArt();
  InitPaletteAndTables();
  for (const Scene& scene : Show) {
    const std::int64_t first = RefreshCount() + 1;
    scene.play();
    observer(SceneRun{scene.name.operation, first, RefreshCount()});
  }
  SetTextMode();
}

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
extern "C" [[gnu::noinline]] int PlayShowUntilStopped(const SceneObserver* observer) {
  try {
    PlayShow(*observer);
  } catch (const ShowStopped& stop) {
    return stop.exitCode;
  }
  return 0;
}

int RunShow(ShowSetup setup, const SceneObserver& observer) {
  PrepareMachine(setup);
  return PlayShowUntilStopped(&observer);
}
