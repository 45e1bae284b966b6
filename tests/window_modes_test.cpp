// The display mode for exclusive full screen: the show's rate or a multiple, the desktop's shape,
// the desktop's size before the largest, and the ties between modes of one size.
#include "hosts/window_modes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Feeds ChooseShowMode hand-written mode lists and compares the index it returns, then checks the
// text that ListRates makes of such a list. The rows isolate one rule each: which rates qualify,
// then shape, size, multiple and nearness of rate.
TEST(WindowModesTest, ChoosesAModeAtTheShowsRate) {
  const struct {
    const char* what;
    // Width, height and whole hertz, where a rate of 0 means unknown and is never chosen.
    std::vector<DisplayMode> modes;
    // With 0 × 0 for the desktop, shape is not compared and the largest mode wins.
    int desktopWidth;
    int desktopHeight;
    // With 4, rates near 70, 140, 210 and 280 Hz qualify. With 1 only 70 does, so the last row
    // takes 1280 × 720 over the desktop's own size at 140 Hz.
    int largestMultiple;
    // An index into modes, or nullopt if none fits.
    std::optional<std::size_t> chosen;
  } cases[] = {
      {"none listed", {}, 1920, 1080, 4, std::nullopt},
      {"60 Hz", {{1920, 1080, 60}}, 1920, 1080, 4, std::nullopt},
      {"70 Hz", {{1920, 1080, 70}}, 1920, 1080, 4, 0},
      {"71 Hz is 1.3 % off", {{1920, 1080, 71}}, 1920, 1080, 4, std::nullopt},
      {"unknown rate", {{1920, 1080, 0}}, 1920, 1080, 4, std::nullopt},
      {"144 Hz no, 140 Hz twice", {{1920, 1080, 144}, {1920, 1080, 140}}, 1920, 1080, 4, 1},
      {"211 Hz within 0.5 % of 210.26, 209 not",
       {{1920, 1080, 209}, {1920, 1080, 211}},
       1920,
       1080,
       4,
       1},
      {"350 Hz is five times", {{1920, 1080, 350}}, 1920, 1080, 4, std::nullopt},
      {"the desktop's size before a larger",
       {{2560, 1440, 70}, {1920, 1080, 70}},
       1920,
       1080,
       4,
       1},
      {"else the largest", {{1920, 1080, 60}, {1280, 720, 70}, {1600, 900, 70}}, 1920, 1080, 4, 2},
      {"another shape stretched by the display",
       {{1280, 1024, 70}, {720, 400, 70}},
       1920,
       1080,
       4,
       std::nullopt},
      {"a shape within 1 %", {{1360, 768, 70}}, 1366, 768, 4, 0},
      {"any shape for an unknown desktop", {{1280, 1024, 70}, {1920, 1080, 70}}, 0, 0, 4, 1},
      {"of one size the lowest multiple",
       {{1920, 1080, 140}, {1920, 1080, 70}, {1920, 1080, 280}},
       1920,
       1080,
       4,
       1},
      {"of one multiple the nearest rate",
       {{1920, 1080, 281}, {1920, 1080, 279}, {1920, 1080, 280}},
       1920,
       1080,
       4,
       2},
      {"the display's pace takes 70 Hz alone",
       {{1920, 1080, 140}, {1280, 720, 70}},
       1920,
       1080,
       1,
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseShowMode(c.modes, c.desktopWidth, c.desktopHeight, c.largestMultiple), c.chosen)
        << c.what;
  }
}

TEST(WindowModesTest, ListsEachRateOnce) {
  // An empty list still yields a word to print. Below, the rates come out ascending, with 0 first
  // as "unknown rate".
  EXPECT_EQ(ListRates({}), "none");
  EXPECT_EQ(ListRates({{1920, 1080, 60}, {1280, 1024, 0}, {1280, 1024, 75}, {1024, 768, 60}}),
            "unknown rate, 60 Hz, 75 Hz");
}

}  // namespace
