// The wipe transitions: six folds turn the last erosion frame away to black. Each fold reads a
// snapshot on BackPage and adds to WorkPage, which is never reloaded, so every frame builds on
// what the earlier frames and folds left there. No frame waits for the retrace.
#include "scenes/wipe_transitions.h"

#include "display/display.h"
#include "scenes/scenes.h"

namespace {

// A corner fold works in corner coordinates: the point (u, v) lies u columns and v rows inward
// from the fold's corner.
struct Corner {
  bool fromRight;    // X = 319 - u rather than u
  bool fromBottom;   // Y = 199 - v rather than v
  bool copiesBlack;  // a black source pixel is written like any other
};

constexpr Corner Corners[] = {
    {false, false, true},  // fold 1: top left
    {true, true, true},    // fold 2: bottom right
    {true, false, false},  // fold 3: top right
    {false, true, false},  // fold 4: bottom left
};

std::int16_t CornerX(const Corner& corner, std::int16_t u) {
  return corner.fromRight ? static_cast<std::int16_t>(319 - u) : u;
}

std::int16_t CornerY(const Corner& corner, std::int16_t v) {
  return corner.fromBottom ? static_cast<std::int16_t>(199 - v) : v;
}

// Steps t = 1..lastStep, s = 4t: the fold's pixel work, then the frame goes to the screen.
template <typename PixelWork>
void PlayFold(std::int16_t lastStep, PixelWork work) {
  for (std::int16_t t = 1; t <= lastStep; ++t) {
    work(static_cast<std::int16_t>(4 * t));
    CopyPage(WorkPage, DisplayPage);
  }
}

}  // namespace

void FoldCorner(int fold, std::int16_t s) {
  const Corner& corner = Corners[fold - 1];
  for (std::int16_t a = 0; a <= s - 1; ++a) {
    for (std::int16_t b = 0; b <= s - 1 - a; ++b) {
      const std::uint8_t c = GetPixel(CornerX(corner, b), CornerY(corner, a), BackPage);
      if (c != 0 || corner.copiesBlack) {
        PutPixel(CornerX(corner, static_cast<std::int16_t>(s - a)),
                 CornerY(corner, static_cast<std::int16_t>(s - b)), c, WorkPage);
      }
      PutPixel(CornerX(corner, a), CornerY(corner, b), 0, WorkPage);
    }
  }
}

void FoldTopAndBottom(std::int16_t s) {
  for (std::int16_t x = 0; x <= 319; ++x) {
    for (std::int16_t b = 0; b <= s; ++b) {
      std::uint8_t c = GetPixel(x, b, BackPage);
      if (c != 0) PutPixel(x, 2 * s - b, c, WorkPage);
      PutPixel(x, b, 0, WorkPage);
      c = GetPixel(x, 199 - b, BackPage);
      if (c != 0) PutPixel(x, 199 - 2 * s + b, c, WorkPage);
      PutPixel(x, 199 - b, 0, WorkPage);
    }
  }
}

void FoldLeftAndRight(std::int16_t s) {
  for (std::int16_t y = 50; y <= 149; ++y) {
    for (std::int16_t a = 0; a <= s; ++a) {
      std::uint8_t c = GetPixel(a, y, BackPage);
      if (c != 0) PutPixel(2 * s - a, y, c, WorkPage);
      PutPixel(a, y, 0, WorkPage);
      c = GetPixel(319 - a, y, BackPage);
      if (c != 0) PutPixel(319 - 2 * s + a, y, c, WorkPage);
      PutPixel(319 - a, y, 0, WorkPage);
    }
  }
}

void PlayWipeTransitions() {
  // Each fold ends with WorkPage on the screen, so a snapshot of the screen is one of WorkPage.
  CopyPage(DisplayPage, BackPage);
  PlayFold(28, [](std::int16_t s) { FoldCorner(1, s); });
  // Fold 2 reads the same snapshot: the two corners never meet.
  PlayFold(28, [](std::int16_t s) { FoldCorner(2, s); });
  CopyPage(DisplayPage, BackPage);
  PlayFold(28, [](std::int16_t s) { FoldCorner(3, s); });
  PlayFold(28, [](std::int16_t s) { FoldCorner(4, s); });
  CopyPage(DisplayPage, BackPage);
  PlayFold(16, FoldTopAndBottom);
  CopyPage(DisplayPage, BackPage);
  PlayFold(24, FoldLeftAndRight);
  CopyPage(DisplayPage, BackPage);
}
