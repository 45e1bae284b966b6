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

constexpr bool CountsAsGrowth(int c) {
  return (c >= FirstGrowth && c <= FullGrowth) || c == SeedColour;
}

// The rule as tables, so that a test takes no branch the colours decide: which colours count as
// growth for a neighbour, and what a tested colour becomes with growth beside it or not (on the
// border, as with growth beside it).
struct GrowthTables {
  bool growth[256];
  std::uint8_t next[2][256];
};

constexpr GrowthTables MakeGrowthTables() {
  GrowthTables tables{};
  for (int c = 0; c < 256; ++c) {
    tables.growth[c] = CountsAsGrowth(c);
    const bool growing = c >= FirstGrowth && c < FullGrowth;
    const int stays = c == FullGrowth ? c : growing ? c + 1 : -1;
    tables.next[0][c] = static_cast<std::uint8_t>(stays >= 0 ? stays : c);
    tables.next[1][c] = static_cast<std::uint8_t>(stays >= 0 ? stays : FirstGrowth);
  }
  return tables;
}

constexpr GrowthTables Growth = MakeGrowthTables();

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
  // Every colour but the growth's, 147 included, is material: a 147 pixel turns where it touches
  // the growth or another 147 pixel, so the picture's border goes at its first hit and a lone
  // point stays. The pixel is written back even where it stays.
  const std::uint16_t at = PixelOffset("ErodePixel", x, y);
  const std::uint8_t c = page[at];
  if (x == 0 || y == 0 || x == 319 || y == 199) {
    page[at] = Growth.next[1][c];
    return;
  }
  // Off the border, so every neighbour lies on the page; diagonal ones do not count.
  const bool beside = Growth.growth[page[at - ScreenWidth]] |
                      Growth.growth[page[at + ScreenWidth]] | Growth.growth[page[at - 1]] |
                      Growth.growth[page[at + 1]];
  page[at] = Growth.next[beside][c];
}

void PlayErosionScene() {
  t = 0;
  PlayErosionFrames();
}
