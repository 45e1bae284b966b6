// The scrubber's columns and refreshes, and the drag along it.
#include "hosts/window_scrub.h"

#include <algorithm>

namespace {

// `part` of `whole` rescaled to `to`, rounded to the nearest (halves up); whole > 0.
std::int64_t Rescale(std::int64_t part, std::int64_t whole, std::int64_t to) {
  return (2 * part * to + whole) / (2 * whole);
}

}  // namespace

std::int64_t ScrubBar::RefreshAt(int column) const {
  if (width <= 1) return length;
  const int c = std::clamp(column - x, 0, width - 1);
  return 1 + Rescale(c, width - 1, length - 1);
}

int ScrubBar::ColumnOf(std::int64_t refresh) const {
  if (length <= 1) return x;
  const std::int64_t r = std::clamp<std::int64_t>(refresh, 1, length);
  return x + static_cast<int>(Rescale(r - 1, length - 1, width - 1));
}

ScrubBar ScrubBarOver(const PictureRect& picture, int scale, std::int64_t length) {
  const int height = std::min(6 * scale, picture.height);
  return {picture.x, picture.y + picture.height - height, std::max(picture.width, 1), height,
          std::max<std::int64_t>(length, 1)};
}

bool ScrubDrag::Press(const ScrubBar& bar, int x, int y) {
  if (x < bar.x || x >= bar.x + bar.width || y < bar.y) return false;
  bar_ = bar;
  dragging_ = true;
  Move(x);
  return true;
}

void ScrubDrag::Move(int x) {
  if (dragging_) wanted_ = bar_.RefreshAt(x);
}
