// F12 in the window: the refresh on the screen as a PNG file at 1280 × 960, the picture that the
// window shows at that size, in the working directory.
#pragma once

#include <cstdint>
#include <thread>

#include "output/scaler.h"

class ScreenshotWriter {
 public:
  ~ScreenshotWriter() { Wait(); }

  // The page and its DAC of refresh `number`, made and written by a thread of its own so that the
  // show does not stall for it; the file is named by the date and the refresh.
  void Save(const std::uint8_t* pixels, const std::uint8_t* palette, std::int64_t number,
            ScaleFilter filter);
  // Returns once the last screenshot is written.
  void Wait();

 private:
  std::thread thread_;
};
