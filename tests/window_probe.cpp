// A window that shows a known page, for the window host's test under Xvfb:
//   window_probe SECONDS [options of bowaluret]
// DisplayPage holds 8 × 5 cells of 40 × 40 pixels, cell (i, j) in colour ProbeColour(i, j); each
// key code that reaches the show is printed as "key N". "ready" is printed once the page has been
// shown; the probe ends after SECONDS, or at once when 'q' arrives.
#include "tests/window_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "display/display.h"
#include "display/setup.h"
#include "hosts/window_host.h"
#include "show/timeline.h"

namespace {

// The known page, then its keys until the time is up or 'q' comes.
void ShowProbe(ShowTime length) {
  InitDisplayLayer();
  SetGraphicsMode();
  for (int j = 0; j < ProbeRows; ++j) {
    for (int i = 0; i < ProbeColumns; ++i) {
      const ProbeRgb c = ProbeColour(i, j);
      SetColor(ProbeIndex(i, j), c.r, c.g, c.b);
      FillBox(static_cast<std::int16_t>(i * ProbeCell), static_cast<std::int16_t>(j * ProbeCell),
              static_cast<std::int16_t>(i * ProbeCell + ProbeCell - 1),
              static_cast<std::int16_t>(j * ProbeCell + ProbeCell - 1), ProbeIndex(i, j),
              DisplayPage);
    }
  }
  for (int i = 0; i < 10; ++i) WaitRetrace();
  std::printf("ready\n");
  std::fflush(stdout);
  bool done = false;
  while (!done && ShowNow() < length) {
    WaitRetrace();
    while (KeyWaiting()) {
      const int code = NextKey();
      std::printf("key %d\n", code);
      std::fflush(stdout);
      done = done || code == 'q';
    }
  }
  SetTextMode();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe SECONDS [options]\n");
    return 2;
  }
  const ShowTime length = static_cast<ShowTime>(std::atof(argv[1]) * TimeUnitsPerSecond);
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 2, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "window_probe: %s\n", parsed.error.c_str());
    return 2;
  }
  // The probe plays on a timeline of its own, as the show does.
  Timeline timeline;
  WindowSettings window = parsed.options.window;
  window.timeline = &timeline;
  std::string problem;
  std::unique_ptr<Host> host = MakeWindowHost(window, problem);
  if (host == nullptr) {
    std::fprintf(stderr, "window_probe: %s\n", problem.c_str());
    return 1;
  }
  UseHost(host.get());
  SetRandomSeed(1);
  try {
    ShowProbe(length);
  } catch (const ShowStopped& stop) {
    return stop.exitCode;
  }
  return 0;
}
