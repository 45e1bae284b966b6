// The title: rising, swaying flames behind the bar with the logo on its side, five texts flying
// up to their places, and the walker crossing along the bottom until a key or its second walk.
#include <cmath>

#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "text/text.h"

namespace {

struct TitleText {
  const char* text;
  std::int16_t x;
  std::int16_t drawnAfter;  // drawn while t > drawnAfter
  std::int16_t riseBase;    // y = riseBase - 4t while rising
  std::int16_t risesWhile;  // rises while t < risesWhile
  std::int16_t restY;
};

// Each text enters at y 216, wholly below the screen, and stops exactly on its rest row.
const TitleText Texts[] = {
    {"B o w a l u r e t K", 80, 95, 600, 148, 8},  // the production title
    {"featuring", 130, 115, 680, 158, 48},
    {"Jiltor Gorppp", 110, 145, 800, 176, 96},  // the first name
    {"and", 160, 205, 1040, 228, 128},
    {"Brinti Bolgoke", 110, 225, 1120, 240, 160},  // the second name
};

std::int16_t t;  // the frame counter
std::int16_t s;  // the sway of this frame, -24..24
const KeptState Kept(t, s);

// The flames rise three rows a frame and sway by s pixels: one overlapping move of the linear
// page towards lower addresses, so the sway carries pixels across row ends.
void ScrollFlames() {
  MoveBytes(WorkPage + 960 + s, WorkPage, 62720);
}

// Rows 196..199 are rebuilt from the row above each, averaged with a little noise. The reads
// at x + s, x - 1 and x + 1 cross row ends as the linear page does.
void RebuildFlameRows() {
  const Page page = WorkPage;  // held in a register: the pixel writes do not reload it
  const std::int16_t sway = s;
  for (std::int16_t y = 196; y <= 199; ++y) {
    for (std::int16_t x = 0; x <= 319; ++x) {
      const Real n = RandomFraction() / 2;
      const int a = GetPixel(x + sway, y - 1, page);
      const int b = GetPixel(x + 1, y - 1, page);
      const int c = GetPixel(x, y - 1, page);
      const int d = GetPixel(x - 1, y - 1, page);
      std::int16_t v = Trunc((a + b + c + d) / Real(4) + n) - 2;
      // The flame colours cycle through the ramp instead of dying out or burning white.
      if (v < 10) v = 58;
      if (v > 58) v = 10;
      PutPixel(x, y, v + RandomBelow(6), page);
    }
  }
}

void DrawTitleTexts() {
  for (const TitleText& text : Texts) {
    if (t <= text.drawnAfter) continue;
    const std::int16_t y = t < text.risesWhile ? text.riseBase - 4 * t : text.restY;
    DrawText(text.text, text.x, y, TitleStyle, BackPage);
  }
}

void WalkLeft() {
  DrawWalker(Walker.x, Walker.y, Orientation::Mirrored, 41, 320, BackPage);
  AdvanceWalker();
  Walker.x -= 4;
  if (Walker.x <= 0) Walker.x = 320;
}

// From the top of a frame to the scene's end.
void PlayTitleFrames() {
  for (;;) {
    ResumableHere(PlayTitleFrames);
    ++t;
    s = Trunc(std::sin(t / Real(50)) * 25);
    ScrollFlames();
    RebuildFlameRows();
    CopyPage(WorkPage, BackPage);
    DrawBar(BackPage);
    OverlayLogo(BackPage);
    // The key is only looked at, never taken; this one sample serves the whole frame.
    const bool k = KeyWaiting();
    if (k || t >= 300) CopyPage(BackPage, SparePage);
    DrawTitleTexts();
    if (t > 175) WalkLeft();
    WaitRetrace();
    // Until the flames have built up the screen keeps its colour 48 and shows only the logo,
    // whose colours already follow the unseen flames.
    if (t > -150) {
      CopyPage(BackPage, DisplayPage);
    } else {
      OverlayLogo(DisplayPage);
    }
    if ((k && t > 250) || (t >= 300 && Walker.x < 10)) return;
  }
}

}  // namespace

void PlayTitleScene() {
  SetWalkerColours();
  ClearPage(44, WorkPage);
  ClearPage(48, DisplayPage);
  t = -250 - RandomBelow(25);
  Walker.x = 320;
  Walker.y = 160;
  Walker.frame = 0;
  PlayTitleFrames();
}
