// The curtain scene: a fresh copy of the picture slides in from the right over the frozen last
// ripple frame, rippling on a wave, with the walker ahead of it; then the erosion scene is
// prepared: its dark-red ramp, a few seed points on the screen and the background page.
#include "scenes/curtain_scene.h"

#include <cmath>

#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "display/real.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"

namespace {

constexpr std::int16_t LastFrame = 126;
constexpr std::int16_t HomeFrame = 56;  // the first frame with every column at its home column

std::int16_t t;
const KeptState Kept(t);

// Each column moves on the wave as a whole; every picture pixel is written, 0 included. While
// sliding, a column whose screen column would lie past the right edge is skipped whole.
void DrawPictureColumns() {
  const Page work = WorkPage;  // kept in a register across the writes
  for (std::int16_t i = PictureLeft; i <= PictureRight; ++i) {
    const auto x = static_cast<std::int16_t>(i + 224 - 4 * t);
    const std::int16_t d = ColumnDisplacement(x);
    const std::uint8_t* column = Picture + (i - PictureLeft);
    if (t > HomeFrame) {
      for (std::int16_t j = PictureTop; j <= PictureBottom; ++j) {
        PutPixel(i, j + d, column[PictureWidth * (j - PictureTop)], work);
      }
    } else if (x < 320) {
      for (std::int16_t j = PictureTop; j <= PictureBottom; ++j) {
        PutPixel(x, j + d, column[PictureWidth * (j - PictureTop)], work);
      }
    }
  }
}

void SetErosionRamp() {
  for (int i = 0; i <= 34; ++i) SetColor(64 + i, 23 + i, i / 5, i / 5);
}

// Straight onto the screen, without a retrace wait. A point is kept only on a pixel below 64,
// outside the erosion ramp and the picture's colours; two points may fall on one pixel.
void ScatterPoints() {
  const std::int16_t n = static_cast<std::int16_t>(RandomBelow(10) + 10);
  for (int k = 0; k <= n; ++k) {
    const std::int16_t x = RandomBelow(320);
    const std::int16_t y = RandomBelow(200);
    if (GetPixel(x, y, DisplayPage) < 64) PutPixel(x, y, 147, DisplayPage);
  }
}

// From the top of a frame to the scene's end: the slide in, then the erosion prepared.
void PlayCurtainFrames() {
  do {
    ResumableHere(PlayCurtainFrames);
    ++t;
    CopyPage(SparePage, WorkPage);
    DrawPictureColumns();
    DrawWalker(Walker.x, Walker.y, Orientation::AsStored, 41, 320, WorkPage);
    AdvanceWalker();
    Walker.x = static_cast<std::int16_t>(Walker.x - 4);
    CopyPage(WorkPage, DisplayPage);
    WaitRetrace();
  } while (t < LastFrame);

  SetErosionRamp();
  ScatterPoints();

  CopyPage(DisplayPage, BackPage);
  FlushKeys();
  WaitMs(1000);
}

}  // namespace

std::int16_t ColumnDisplacement(std::int16_t x) {
  // Below 1 the wave has run out: the formula would not give 0 for negative x.
  if (x < 1) return 0;
  return Trunc(x * std::sin(x / Real{5}) / 20);
}

void PlayCurtainScene() {
  CopyPage(DisplayPage, SparePage);
  SetWalkerColours();
  Walker.x = 320;
  Walker.y = 40;
  t = -5;
  PlayCurtainFrames();
}
