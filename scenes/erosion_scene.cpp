// The erosion and credits scene: a dark-red growth eats the image from the screen border, the
// scattered points and the picture's border, while the credits slide in and the walker passes
// three times over it.
#include "scenes/erosion_scene.h"

#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "text/text.h"

namespace {

constexpr int GrowthTests = 5000;
constexpr std::uint8_t FirstGrowth = 64;
constexpr std::uint8_t FullGrowth = 98;
constexpr std::uint8_t SeedColour = 147;

std::int16_t t;
const KeptState Kept(t);

bool CountsAsGrowth(std::uint8_t c) {
  return (c >= FirstGrowth && c <= FullGrowth) || c == SeedColour;
}

// In place on WorkPage: a pixel changed earlier in the frame counts as changed for every later
// test of the same frame. The test is compiled into the loop: a call would cost as much.
[[gnu::flatten]] void Grow() {
  const Page page = WorkPage;  // kept in a register across the writes
  for (int k = 0; k < GrowthTests; ++k) {
    const std::int16_t x = RandomBelow(320);
    const std::int16_t y = RandomBelow(200);
    ErodePixel(x, y, page);
  }
}

// A line of the credits: drawn in frames t > after, at x = start + step·t while t < stop and
// at x = rest from then on.
struct Credit {
  const char* text;
  std::int16_t after, stop, start, step, rest, y;
};

const Credit Credits[] = {
    {"Graphics by:", 150, 200, 920, -4, 120, 40},
    {"Tamlo ve Hurse", 200, 277, -1000, 4, 110, 80},
    {"to be continued...", 350, 403, 1720, -4, 110, 140},
};

// A pass of the walker: drawn in frames first..last with its top-left pixel at
// (start + step·t, y), one column ahead of its line's text while the text moves.
struct Pass {
  std::int16_t first, last, start, step, y;
  Orientation orientation;
};

const Pass Passes[] = {
    {146, 239, 900, -4, 40, Orientation::Mirrored},
    {246, 334, -1020, 4, 80, Orientation::UpsideDown},
    {346, 439, 1700, -4, 140, Orientation::Mirrored},
};

void DrawCredits() {
  for (const Credit& credit : Credits) {
    if (t <= credit.after) continue;
    const int x = t < credit.stop ? credit.start + credit.step * t : credit.rest;
    DrawText(credit.text, x, credit.y, CreditsStyle, WorkPage);
  }
}

// Placed from t alone; the walker's own x and y play no part here.
void DrawWalkerPasses() {
  for (const Pass& pass : Passes) {
    if (t < pass.first || t > pass.last) continue;
    DrawWalker(pass.start + pass.step * t, pass.y, pass.orientation, -1, 320, WorkPage);
  }
}

// From the top of a frame to the scene's end.
void PlayErosionFrames() {
  for (;;) {
    ResumableHere(PlayErosionFrames);
    CopyPage(BackPage, WorkPage);
    ++t;
    Grow();
    // The growth alone is kept; texts and walker go on top and never seed it.
    CopyPage(WorkPage, BackPage);
    DrawCredits();
    DrawWalkerPasses();
    AdvanceWalker();
    CopyPage(WorkPage, DisplayPage);
    WaitRetrace();
    // The waiting key is not taken.
    if (t > 440 || (KeyWaiting() && t > 350)) break;
  }
}

}  // namespace

void ErodePixel(std::int16_t x, std::int16_t y, Page page) {
  const std::uint8_t c = GetPixel(x, y, page);
  if (c == FullGrowth) return;
  if (c >= FirstGrowth && c < FullGrowth) {
    PutPixel(x, y, c + 1, page);
    return;
  }
  // Every other colour, 147 included, is material: a 147 pixel turns where it touches the growth
  // or another 147 pixel, so the picture's border goes at its first hit and a lone point stays.
  if (x == 0 || y == 0 || x == 319 || y == 199) {
    PutPixel(x, y, FirstGrowth, page);
    return;
  }
  // Off the border, so every neighbour lies on the page; diagonal ones do not count.
  if (CountsAsGrowth(GetPixel(x, y - 1, page)) || CountsAsGrowth(GetPixel(x, y + 1, page)) ||
      CountsAsGrowth(GetPixel(x - 1, y, page)) || CountsAsGrowth(GetPixel(x + 1, y, page))) {
    PutPixel(x, y, FirstGrowth, page);
  }
}

void PlayErosionScene() {
  t = 0;
  PlayErosionFrames();
}
