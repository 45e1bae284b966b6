// The wipe transitions: six folds turn the last erosion frame away to black. Each fold reads a
// snapshot on BackPage and adds to WorkPage, which is never reloaded, so every frame builds on
// what the earlier frames and folds left there. No frame waits for the retrace.
#include "scenes/wipe_transitions.h"

#include <cstring>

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

// The byte of corner point (u, v) in a page.
std::uint16_t CornerOffset(const Corner& corner, std::int16_t u, std::int16_t v) {
  return PixelOffset("FoldCorner", CornerX(corner, u), CornerY(corner, v));
}

// Row y of a page as one run of 320 bytes.
Page PageRow(Page page, std::int16_t y) {
#ifndef NDEBUG
  PixelOffset("PageRow", 319, y);  // the row's last byte is checked as well
#endif
  return page + PixelOffset("PageRow", 0, y);
}

// A pixel of the snapshot over a target pixel: the snapshot's where it is not black, else the
// target's own, written back as it was. Worked out with a mask rather than a branch: black and
// coloured pixels alternate too unevenly in the folded image for a branch to guess them.
std::uint8_t UnlessBlack(std::uint8_t c, std::uint8_t target) {
  return static_cast<std::uint8_t>(c | (target & -static_cast<int>(c == 0)));
}

// The pixels of one row of the snapshot that are not black, onto a row of WorkPage.
void CopyRowWithoutBlack(const std::uint8_t* from, Page to) {
  for (int x = 0; x < ScreenWidth; ++x) to[x] = UnlessBlack(from[x], to[x]);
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
  const Page back = BackPage, work = WorkPage;
  // One step inward along u, and along v, in bytes of the page.
  const int stepU = corner.fromRight ? -1 : 1;
  const int stepV = corner.fromBottom ? -ScreenWidth : ScreenWidth;
  // For each a, the points (b, a) of the snapshot, b = 0..s - 1 - a, go to (s - a, s - b): a
  // run along a row that lands as a run up a column.
  for (std::int16_t a = 0; a <= s - 1; ++a) {
    const auto last = static_cast<std::int16_t>(s - 1 - a);
    const std::uint8_t* from = back + CornerOffset(corner, 0, a);
    Page to = work + CornerOffset(corner, static_cast<std::int16_t>(s - a), s);
#ifndef NDEBUG
    CornerOffset(corner, last, a);
    CornerOffset(corner, static_cast<std::int16_t>(s - a), static_cast<std::int16_t>(s - last));
#endif
    for (std::int16_t b = 0; b <= last; ++b) {
      *to = corner.copiesBlack ? *from : UnlessBlack(*from, *to);
      from += stepU;
      to -= stepV;
    }
  }
  // The cleared points (a, b), a + b <= s - 1, are never among the written ones, so the
  // triangle is cleared on its own, a run along each row.
  for (std::int16_t v = 0; v <= s - 1; ++v) {
    const auto last = static_cast<std::int16_t>(s - 1 - v);
    const std::uint16_t first = CornerOffset(corner, corner.fromRight ? last : 0, v);
#ifndef NDEBUG
    CornerOffset(corner, corner.fromRight ? 0 : last, v);
#endif
    std::memset(work + first, 0, static_cast<std::size_t>(last) + 1);
  }
}

void FoldTopAndBottom(std::int16_t s) {
  // Each column is folded on its own, so the rows go in the outer loop: the four steps of a b
  // then cover four whole rows, and every column still sees its writes in the order of the
  // column loop.
  const Page back = BackPage, work = WorkPage;
  for (std::int16_t b = 0; b <= s; ++b) {
    CopyRowWithoutBlack(PageRow(back, b), PageRow(work, static_cast<std::int16_t>(2 * s - b)));
    std::memset(PageRow(work, b), 0, ScreenWidth);
    CopyRowWithoutBlack(PageRow(back, static_cast<std::int16_t>(199 - b)),
                        PageRow(work, static_cast<std::int16_t>(199 - 2 * s + b)));
    std::memset(PageRow(work, static_cast<std::int16_t>(199 - b)), 0, ScreenWidth);
  }
}

void FoldLeftAndRight(std::int16_t s) {
  const Page back = BackPage, work = WorkPage;
  for (std::int16_t y = 50; y <= 149; ++y) {
    // Each row is folded on its own, within its own bytes.
    const std::uint8_t* from = PageRow(back, y);
    const Page to = PageRow(work, y);
    for (int a = 0; a <= s; ++a) {
      to[2 * s - a] = UnlessBlack(from[a], to[2 * s - a]);
      to[319 - 2 * s + a] = UnlessBlack(from[319 - a], to[319 - 2 * s + a]);
    }
    // The cleared columns 0..s and 319 - s..319 meet the mirrored ones only in columns s and
    // 319 - s, which the clear wins in the loop's order as well; so they are cleared after it,
    // each edge in one block.
    std::memset(to, 0, static_cast<std::size_t>(s) + 1);
    std::memset(to + 319 - s, 0, static_cast<std::size_t>(s) + 1);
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
