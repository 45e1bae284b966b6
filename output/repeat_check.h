// Many refreshes show what the one before showed (pauses, waits, a palette that stays): a
// recording keeps the frame before for them instead of making it again.
#pragma once

#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "display/host.h"

class RepeatCheck {
 public:
  // Whether `screen` shows what the one before it showed; the first never does.
  bool Repeats(const Screen& screen) {
    if (seen_ && std::memcmp(screen.pixels, pixels_, PageBytes) == 0 &&
        std::memcmp(screen.palette, palette_, sizeof palette_) == 0) {
      return true;
    }
    std::memcpy(pixels_, screen.pixels, PageBytes);
    std::memcpy(palette_, screen.palette, sizeof palette_);
    seen_ = true;
    return false;
  }

 private:
  bool seen_ = false;
  std::uint8_t pixels_[PageBytes] = {};
  std::uint8_t palette_[256 * 3] = {};
};
