// The program frame: start-up, the nine scenes in their fixed order, and the return to text mode.
// Nothing is cleared or restored between scenes; they hand over through the shared state.
#include "show/show.h"

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "scenes/tables.h"
#include "scenes/scenes.h"

namespace {

struct Scene {
  const char* name;
  void (*play)();
};

constexpr Scene Show[] = {
    {"PlayTitleScene", PlayTitleScene},
    {"PlayPictureReveal", PlayPictureReveal},
    {"PlayPictureSlideAndSettle", PlayPictureSlideAndSettle},
    {"PlayPictureFadeIn", PlayPictureFadeIn},
    {"PlayRippleScene", PlayRippleScene},
    {"PlayCurtainScene", PlayCurtainScene},
    {"PlayErosionScene", PlayErosionScene},
    {"PlayWipeTransitions", PlayWipeTransitions},
    {"PlayFinale", PlayFinale},
};

}  // namespace

void RunShow(const SceneObserver& observer) {
  InitDisplayLayer();
  InitArt();
  InitPaletteAndTables();
  for (const Scene& scene : Show) {
    const std::int64_t first = RefreshCount() + 1;
    scene.play();
    observer(SceneRun{scene.name, first, RefreshCount()});
  }
  SetTextMode();
}
