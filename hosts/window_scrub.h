// The window's scrubber: a position bar along the bottom of the picture while the info box is
// shown, and a drag of the mouse along it that seeks the show to the refresh under the pointer.
#pragma once

#include <cstdint>
#include <utility>

#include "output/picture_area.h"

// The bar in output pixels, and the refreshes it spans: its left column is refresh 1, its right
// column refresh `length`.
struct ScrubBar {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  std::int64_t length = 1;

  // The refresh nearest to output column `column`; the columns left and right of the bar count
  // as its ends.
  std::int64_t RefreshAt(int column) const;
  // The output column nearest to `refresh`, which is the pointer's column after a drag to it
  // lands, wherever the bar has no more columns than refreshes.
  int ColumnOf(std::int64_t refresh) const;
};

// The bar over the bottom rows of `picture`, six pixels of the overlay's font high at its `scale`.
ScrubBar ScrubBarOver(const PictureRect& picture, int scale, std::int64_t length);

// A drag with the left button: pressed on the bar or below it (where black lies under a letterboxed
// picture), then moved. The refresh under the pointer waits to be taken, each move replacing the
// one before: the host takes it once the seek before has landed, so that however fast the pointer
// moves, one seek is on its way at most and the latest place wins.
class ScrubDrag {
 public:
  // A press at output pixel (x, y): whether it starts a drag on `bar`.
  bool Press(const ScrubBar& bar, int x, int y);
  void Move(int x);
  void Release() { dragging_ = false; }
  bool Dragging() const { return dragging_; }
  // The refresh asked for since the last one taken; 0 when none.
  std::int64_t Take() { return std::exchange(wanted_, 0); }

 private:
  ScrubBar bar_;  // as it lay when pressed: the refreshes stay under the columns while dragging
  bool dragging_ = false;
  std::int64_t wanted_ = 0;
};
