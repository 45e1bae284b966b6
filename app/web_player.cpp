// What the player element (hosts/web/player/) asks of the show besides the page's controls: a seek
// to any point that --from takes, and whether the element's last seek has landed.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/options.h"
#include "app/range.h"
#include "hosts/web_host.h"
#include "show/timeline.h"

namespace {

// The number of the element's last seek that the timeline has taken, and that timeline.
int Taken = 0;
const Timeline* Seeking = nullptr;

// To the first refresh of scene `scene`: one that has begun is at a known refresh; one still
// ahead starts where the scenes before it end, so the timeline runs to it scene by scene.
void SeekToScene(Timeline& timeline, std::size_t scene) {
  const auto& ended = timeline.ScenesSoFar();
  std::size_t now = 0;
  while (now < ended.size() && ended[now].last < timeline.Shown()) ++now;
  if (scene < now) {
    timeline.SeekTo(ended[scene].first);
  } else if (scene == now) {
    timeline.SeekTo(now == 0 ? 1 : ended[now - 1].last + 1);
  } else {
    for (std::size_t i = now; i < scene; ++i) timeline.NextScene();
  }
}

}  // namespace

extern "C" {

// Seek number `number` to `where` (seconds, rN or a scene's name); false when `where` is none of
// those. Number 0 asks for nothing: it only tells whether `where` is good. The element asks for
// one seek at a time, each once the one before has landed, so that a scene ahead is counted from
// where the last seek left the show.
EMSCRIPTEN_KEEPALIVE int PlayerSeek(const char* where, int number) {
  const ParsedOptions parsed = ParseOptions({std::string("--from=") + where});
  if (!parsed.error.empty() || !parsed.options.from) return 0;
  if (number == 0) return 1;
  const Where point = *parsed.options.from;
  AskTimeline([point, number](Timeline& timeline) {
    // Taken before the move: a seek back unwinds from it to start the show again.
    Taken = number;
    Seeking = &timeline;
    switch (point.kind) {
      case Where::Kind::Time:
        timeline.SeekTo(RefreshAt(point.time));
        break;
      case Where::Kind::Refresh:
        timeline.SeekTo(point.refresh);
        break;
      case Where::Kind::Scene:
        SeekToScene(timeline, static_cast<std::size_t>(point.scene));
        break;
    }
  });
  return 1;
}

// The number of the last seek that has landed: taken, and every move made.
EMSCRIPTEN_KEEPALIVE int PlayerLanded() {
  return Seeking != nullptr && Seeking->AtRest() ? Taken : 0;
}

}  // extern "C"
