// The window's scrubber: its columns and refreshes and where a press starts a drag, without a
// display; and under Xvfb, a drag along the bottom of the picture while the info box is shown,
// which lands exactly on the refresh under the pointer, does nothing otherwise, and is refused
// going back while the outputs record.
#include "hosts/window_scrub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/picture_area.h"
#include "tests/window_fixture.h"

namespace {

// ---- Without a display ----

// Column 0 of the bar is refresh 1 and its last column the show's length, the columns between
// rounded to the nearest refresh; the columns beside the bar count as its ends.
TEST(ScrubBarTest, ColumnsSpanTheShowFromItsFirstRefreshToItsLength) {
  struct Case {
    PictureRect picture;
    std::int64_t length;
    int column;
    std::int64_t refresh;
  };
  const PictureRect whole{0, 0, 960, 720, 0, 0};
  const PictureRect pillarboxed{120, 0, 960, 720, 0, 0};
  const std::vector<Case> cases = {
      {whole, 2664, 0, 1},
      {whole, 2664, 959, 2664},
      {whole, 2664, -40, 1},        // left of the window: the drag went on past the bar's end
      {whole, 2664, 2000, 2664},    // and right of it
      {whole, 2664, 480, 1334},     // 1 + 480 × 2663 / 959 = 1333.9
      {whole, 960, 480, 481},       // a refresh a column
      {whole, 1, 700, 1},           // the show's first refresh alone
      {pillarboxed, 2664, 120, 1},  // the bar starts where the picture does
      {pillarboxed, 2664, 1079, 2664},
      {pillarboxed, 2664, 100, 1},
  };
  for (const Case& c : cases) {
    const ScrubBar bar = ScrubBarOver(c.picture, 2, c.length);
    EXPECT_EQ(bar.RefreshAt(c.column), c.refresh) << c.length << " at column " << c.column;
  }
}

// The thumb is drawn at ColumnOf the refresh shown: after a drag lands it lies under the pointer
// wherever the show has as many refreshes as the bar columns, and where it has fewer every
// refresh has a column of its own.
TEST(ScrubBarTest, TheThumbOfARefreshDraggedToIsUnderThePointer) {
  for (const int width : {320, 641, 960, 1600}) {
    for (const std::int64_t length : {2, 300, 960, 2664, 100000}) {
      SCOPED_TRACE(std::to_string(width) + " columns, " + std::to_string(length) + " refreshes");
      const ScrubBar bar = ScrubBarOver({7, 0, width, width * 3 / 4, 0, 0}, 1, length);
      if (length >= width) {
        for (int column = bar.x; column < bar.x + width; ++column) {
          ASSERT_EQ(bar.ColumnOf(bar.RefreshAt(column)), column);
        }
      }
      if (length <= width) {
        for (std::int64_t refresh = 1; refresh <= length; ++refresh) {
          ASSERT_EQ(bar.RefreshAt(bar.ColumnOf(refresh)), refresh);
        }
      }
    }
  }
}

// A press starts a drag on the bar's rows and on the black below a letterboxed picture, not above
// the bar nor beside the picture; the refresh asked for is the latest place's, taken once, and a
// move after the release asks for nothing.
TEST(ScrubDragTest, APressOnTheBarDragsAndTheLatestPlaceWins) {
  const PictureRect letterboxed{0, 90, 960, 720, 0, 0};  // a window of 960 × 900
  const ScrubBar bar = ScrubBarOver(letterboxed, 2, 960);
  ASSERT_EQ(bar.y, 90 + 720 - 12);
  struct Case {
    int x, y;
    bool drags;
  };
  const std::vector<Case> presses = {
      {480, bar.y, true},      {480, 809, true}, {480, 899, true},   // the bar, the black below
      {480, bar.y - 1, false}, {-1, 800, false}, {960, 800, false},  // above, beside
  };
  for (const Case& c : presses) {
    ScrubDrag drag;
    EXPECT_EQ(drag.Press(bar, c.x, c.y), c.drags) << c.x << ", " << c.y;
    EXPECT_EQ(drag.Take(), c.drags ? 481 : 0);
  }
  ScrubDrag drag;
  ASSERT_TRUE(drag.Press(bar, 100, 800));
  for (const int x : {200, 300, 40}) drag.Move(x);
  EXPECT_EQ(drag.Take(), 41);
  EXPECT_EQ(drag.Take(), 0);
  drag.Release();
  drag.Move(500);
  EXPECT_FALSE(drag.Dragging());
  EXPECT_EQ(drag.Take(), 0);
}

// ---- In the window ----

class WindowScrubTest : public WindowTest {
 protected:
  // At scale 3 the window is 960 × 720, the picture the whole of it and the overlay's font twice
  // its size: the bar is the bottom 12 rows.
  static constexpr int BarRow = 714;

  // The refresh under column x of the bar in a show that has reached `length`.
  static std::int64_t Under(int x, long length) {
    return ScrubBarOver(PictureArea(ScaleFilter::Sharp, 960, 720), 2, length).RefreshAt(x);
  }

  // The left button pressed at the bar's column `from`, the mouse moved through `through` and let
  // go at the last of them, on `row`.
  void Drag(int from, const std::vector<int>& through, int row = BarRow, int button = 1) {
    const auto to = [&](int x) {
      return " mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(row);
    };
    std::string command = "xdotool" + to(from) + " mousedown " + std::to_string(button);
    for (const int x : through) command += to(x);
    Shell(command + " mouseup " + std::to_string(button));
  }
};

// Paused, with the info shown: a drag back lands on the refresh under where it was let go, the
// headless run's picture exactly, the thumb drawn under the pointer, and the show stays paused.
// Playing, a drag lands and the show plays on from there.
TEST_F(WindowScrubTest, ADragLandsOnTheRefreshUnderThePointer) {
  const std::vector<std::string> run = {"--seed", "11"};
  ASSERT_NO_FATAL_FAILURE(StartPaused(run, "fade"));
  ASSERT_TRUE(WaitForSize(960, 720));
  const Shot paused = Screenshot();
  ASSERT_GT(paused.refresh, 960);  // more refreshes than the bar has columns
  Shell("xdotool key F2");
  Drag(700, {500, 120, 900, 300});
  const long landing = Under(300, paused.refresh);
  const Shot landed = ScreenshotWhen([&](long r) { return r != paused.refresh; });
  EXPECT_EQ(landed.refresh, landing);
  EXPECT_EQ(ReadWhole(landed.path), HeadlessStill(run, landing));
  // The thumb at the pointer's column, the track lit to its left and not to its right.
  const Rgb ink{232, 232, 224};
  const Image window = CaptureWhen(window_, "thumb.png", [&](const Image& image) {
    return image.width == 960 && image.At(300, BarRow) == ink;
  });
  ASSERT_EQ(window.width, 960);
  EXPECT_EQ(window.At(300, BarRow), ink);
  EXPECT_EQ(window.At(200, BarRow), (Rgb{255, 208, 96}));
  EXPECT_EQ(window.At(400, BarRow), (Rgb{112, 112, 104}));
  // Still paused: a step goes one refresh on from the landing.
  Shell("xdotool key F6");
  EXPECT_EQ(ScreenshotWhen([&](long r) { return r != landing; }).refresh, landing + 1);
  // Playing, the show lands and goes on.
  Shell("xdotool key F5");
  Drag(500, {100});
  const long back = Under(100, paused.refresh);
  const Shot first = ScreenshotWhen([&](long r) { return r < landing; });
  EXPECT_GE(first.refresh, back);
  EXPECT_GT(ScreenshotWhen([&](long r) { return r > first.refresh; }).refresh, first.refresh);
  EXPECT_EQ(QuitShow(), 0) << Err();
}

// Paused, presses that start no drag: on the bar without the info box, above the bar, with the
// right button. The step after each lands one refresh on from where the show was held.
TEST_F(WindowScrubTest, APressOffTheScrubberMovesNothing) {
  struct Case {
    const char* what;
    bool info;
    int row, button;
  };
  const std::vector<Case> cases = {
      {"without the info", false, BarRow, 1},
      {"above the bar", true, BarRow - 7, 1},
      {"the right button", true, BarRow, 3},
  };
  ASSERT_NO_FATAL_FAILURE(StartPaused({"--seed", "11"}, "fade"));
  ASSERT_TRUE(WaitForSize(960, 720));
  long held = Screenshot().refresh;
  ASSERT_GT(held, 0);
  bool shown = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.info != shown) Shell("xdotool key F2");
    shown = c.info;
    Drag(100, {50}, c.row, c.button);
    Shell("xdotool key F6");
    const Shot stepped = ScreenshotWhen([&](long r) { return r != held; });
    EXPECT_EQ(stepped.refresh, held + 1);
    held = stepped.refresh;
  }
  EXPECT_EQ(QuitShow(), 0) << Err();
}

// With an output, which must see every refresh once, the bar ends at the refresh shown and a drag
// goes back: it is refused and said in the middle of the window, the show held where it was, the
// hashes the headless run's.
TEST_F(WindowScrubTest, ADragBackWhileRecordingIsRefused) {
  const std::string hashes = directory_ + "/window.tsv";
  ASSERT_NO_FATAL_FAILURE(StartShow({"--seed", "11", "--hashes", hashes}));
  ASSERT_TRUE(WaitForSize(960, 720));
  Shell("xdotool key F5 F2");
  const Shot paused = Screenshot();
  ASSERT_GT(paused.refresh, 0);
  // The held picture, once two captures agree, and the notice's box over it: one line of 29
  // characters at twice the font's size, centred.
  const Image plain = CaptureHeld("plain.png", 960);
  ASSERT_EQ(plain.width, 960);
  const auto said = [&](const Image& image) {
    int changed = 0;
    for (int y = 343; y < 343 + 34; ++y) {
      for (int x = 299; x < 299 + 362; ++x) changed += image.At(x, y) != plain.At(x, y) ? 1 : 0;
    }
    return changed > 362 * 34 / 2;
  };
  Drag(600, {300});
  const Image notice = CaptureWhen(
      window_, "notice.png", [&](const Image& image) { return image.width == 960 && said(image); });
  EXPECT_TRUE(notice.width == 960 && said(notice));
  Shell("xdotool key F6");
  EXPECT_EQ(ScreenshotWhen([&](long r) { return r != paused.refresh; }).refresh,
            paused.refresh + 1);
  EXPECT_EQ(QuitShow(), 0) << Err();
  const std::vector<std::string> shown = RefreshHashes(hashes);
  ASSERT_GT(shown.size(), static_cast<std::size_t>(paused.refresh));
  std::string headless;
  ASSERT_NO_FATAL_FAILURE(HeadlessHashes({"--seed", "11"}, shown.size(), headless));
  EXPECT_EQ(ReadWhole(hashes), headless);
}

}  // namespace
