// The finale: the Walker walks in and pushes the background away to the right, then, after a
// second's pause, crosses the black screen from the right as a giant made of blocks. No frame
// waits for the retrace; the program ends right after the last one.
#include "scenes/finale.h"

#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"

namespace {

constexpr std::int16_t WalkInRow = 100;
constexpr std::size_t ShiftBytes = 56000;  // rows 0..174 of a page

// Here the figure steps exactly one frame on, never two, and draws no random number.
void NextWalkerFrame() {
  Walker.frame = static_cast<std::int16_t>(Walker.frame + 1);
  if (Walker.frame == SpriteFrameCount) Walker.frame = 0;
}

}  // namespace

void ComposeWalkInFrame(std::int16_t x) {
  CopyPage(BackPage, WorkPage);
  if (x > 80) {
    // Rows 0..174 move one column right across row ends in the linear page: the last pixel of
    // each row lands in column 0 of the row below, where the black strip covers it.
    MoveBytes(BackPage, WorkPage + 1, ShiftBytes);
  }
  FillBox(0, 0, 4, 199, 0, WorkPage);
  // The moved background is kept; the Walker goes onto WorkPage only.
  CopyPage(WorkPage, BackPage);
  DrawWalker(x, WalkInRow, Orientation::AsStored, -1, 320, WorkPage);
}

void ComposeGiantFrame(std::int16_t x) {
  ClearPage(0, WorkPage);
  const std::uint8_t* frame = SpriteFrames[Walker.frame];
  for (std::int16_t i = 0; i <= 19; ++i) {
    const std::int16_t X = static_cast<std::int16_t>(8 * i + 8 * x);
    // X is a multiple of 8: below 313 every block of 8 columns ends at column 319 or before.
    if (X < 0 || X >= 313) continue;
    for (std::int16_t j = 0; j <= 27; ++j) {
      const std::uint8_t p = frame[(19 - i) + SpriteWidth * j];  // mirrored: it faces left
      if (p != SpriteTransparent) FillBox(X, 7 * j, X + 7, 7 * j + 6, p, WorkPage);
    }
  }
}

namespace {

// From the top of a walk-in frame to the scene's end: the walk-in, the pause, the giant.
void PlayFinaleFrames() {
  for (;;) {
    ResumableHere(PlayFinaleFrames);
    ComposeWalkInFrame(Walker.x);
    CopyPage(WorkPage, DisplayPage);
    NextWalkerFrame();
    if (Walker.x == 320) break;
    Walker.x = static_cast<std::int16_t>(Walker.x + 1);
  }

  WaitMs(1000);

  Walker.x = 40;
  for (;;) {
    ComposeGiantFrame(Walker.x);
    CopyPage(WorkPage, DisplayPage);
    NextWalkerFrame();
    if (Walker.x == -25) break;
    Walker.x = static_cast<std::int16_t>(Walker.x - 1);
  }
}

}  // namespace

void PlayFinale() {
  Walker.x = -20;
  PlayFinaleFrames();
}
