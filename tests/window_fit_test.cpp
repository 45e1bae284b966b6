// The window's size on opening: the scale asked for, or the largest 4:3 window the screen holds.
#include "hosts/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFitTest, TheScaleOrTheLargest4By3ThatFits) {
  const struct {
    int scale;
    int usableWidth;
    int usableHeight;
    int width;
    int height;
    bool shrunk;
  } cases[] = {
      {3, 1920, 1050, 960, 720, false},    // fits
      {4, 1920, 1050, 1280, 960, false},   // 960 + the title bar within 1050
      {4, 1920, 1000, 1268, 951, true},    // the title bar would not fit
      {16, 1920, 1050, 1336, 1002, true},  // 5120 × 3840 asked for
      {16, 3840, 2160, 2816, 2112, true},  //
      {16, 1024, 4000, 1024, 768, true},   // a tall screen: its width decides
      {2, 300, 200, 320, 240, true},       // never below 320 × 240
      {16, 0, 0, 5120, 3840, false},       // no usable area known
  };
  for (const auto& c : cases) {
    const WindowSize size = FitWindow(c.scale, c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.width) << c.scale << " " << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.height, c.height) << c.scale << " " << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.shrunk, c.shrunk) << c.scale << " " << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.width * 3, size.height * 4);
  }
}

}  // namespace
