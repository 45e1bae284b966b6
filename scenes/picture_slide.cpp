// The slide and settle: the walker pushes the relief out under the bar and brings it back
// upright, then the background under the picture settles to index 40 while it walks off.
#include "assets/art.h"
#include "display/display.h"
#include "display/machine_state.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"

namespace {

enum class Placement { UpsideDown, Upright };

std::int16_t t;  // the frame counter of each part
const KeptState Kept(t);

std::uint8_t PictureValue(const std::uint8_t* picture, std::int16_t x, std::int16_t y,
                          Placement placement) {
  const int row = placement == Placement::UpsideDown ? 154 - y : y - 15;
  return picture[(x - 97) + PictureWidth * row];
}

// Picture column x lands on screen column x - offset over the fixed background; columns up to
// 41 lie under the bar and are not drawn.
void DrawRelief(std::int16_t offset, Placement placement) {
  // Kept in registers across the writes, which could otherwise change them.
  const Page back = BackPage, work = WorkPage;
  const std::uint8_t* picture = Picture;
  for (std::int16_t x = 97; x <= 264; ++x) {
    const std::int16_t X = x - offset;
    if (X <= 41) continue;
    for (std::int16_t y = 15; y <= 154; ++y) {
      PutPixel(X, y, GetPixel(X, y, back) + Brightness[PictureValue(picture, x, y, placement)],
               work);
    }
  }
}

// Drawn mirrored the walker faces left and walks left, as stored it walks right.
void StepWalker(Orientation orientation) {
  DrawWalker(Walker.x, Walker.y, orientation, 41, 320, WorkPage);
  AdvanceWalker();
  Walker.x += orientation == Orientation::Mirrored ? -3 : 3;
}

// One step towards 40 for the background under the picture, kept in BackPage.
void SettleBackground() {
  // Kept in registers across the writes, which could otherwise change them.
  const Page back = BackPage, work = WorkPage;
  const std::uint8_t* picture = Picture;
  for (std::int16_t x = 97; x <= 264; ++x) {
    for (std::int16_t y = 15; y <= 154; ++y) {
      std::int16_t k = GetPixel(x, y, back);
      if (k < 40) k = k + 1;
      if (k > 40) k = k - 1;
      PutPixel(x, y, k, back);
      PutPixel(x, y, k + Brightness[PictureValue(picture, x, y, Placement::Upright)], work);
    }
  }
}

// Settle: the walker turns round and walks off under the bar. From the top of a frame to the
// scene's end.
void PlaySettleFrames() {
  for (; t <= 20; ++t) {
    ResumableHere(PlaySettleFrames);
    CopyPage(BackPage, WorkPage);
    SettleBackground();
    WaitRetrace();
    StepWalker(Orientation::Mirrored);
    CopyPage(WorkPage, DisplayPage);
  }
}

// Slide back, counting down: the picture returns upright and the push speeds up. From the top of
// a frame to the scene's end.
void PlaySlideBackFrames() {
  for (; t >= 18; --t) {
    ResumableHere(PlaySlideBackFrames);
    const std::int16_t offset = 3 * t - 54;
    CopyPage(BackPage, WorkPage);
    DrawRelief(offset, Placement::Upright);
    StepWalker(Orientation::AsStored);
    WaitMs(t / 2);
    CopyPage(WorkPage, DisplayPage);
    WaitRetrace();
  }
  t = 0;
  PlaySettleFrames();
}

// Slide out: each frame waits half its number in milliseconds, so the push slows down. From the
// top of a frame to the scene's end.
void PlaySlideOutFrames() {
  for (; t <= 100; ++t) {
    ResumableHere(PlaySlideOutFrames);
    const std::int16_t offset = 3 * t - 54;
    CopyPage(BackPage, WorkPage);
    // Until the walker reaches it the relief stays at home, whatever the offset says.
    DrawRelief(t < 18 ? 0 : offset, Placement::UpsideDown);
    StepWalker(Orientation::Mirrored);
    WaitMs(t / 2);
    CopyPage(WorkPage, DisplayPage);
    WaitRetrace();
  }
  Walker.x = -170;
  t = 100;
  PlaySlideBackFrames();
}

}  // namespace

void PlayPictureSlideAndSettle() {
  Walker.x = 320;
  Walker.y = 120;
  Walker.frame = 0;
  t = 0;
  PlaySlideOutFrames();
}
