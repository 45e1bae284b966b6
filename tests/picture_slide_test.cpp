// The slide and settle on the headless host: the bar stays in front, the picture leaves upside
// down and comes back upright, the walker's course, the delays, and the settled background.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "tests/scene_fixture.h"

namespace {

// The background under the picture runs through 10..63 and holds 40 as well.
std::uint8_t BackgroundAt(int x, int y) {
  return static_cast<std::uint8_t>(x <= 41 ? BarColour(x) : 10 + (5 * x + 11 * y) % 54);
}

class PictureSlide : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShow();
    MakeSprites(false);
    QuietHost();
    Brightness[0] = 0;
    // Every picture colour at least 1 above the background, so every drawn column shows.
    for (int i = 105; i <= 255; ++i) Brightness[i] = static_cast<std::uint8_t>(1 + i % 31);
    for (int r = 0; r < PictureHeight; ++r) {
      for (int c = 0; c < PictureWidth; ++c) {
        const bool border = r == 0 || r == 139 || c == 0 || c == 167;
        PictureAt(c, r) = border ? 147 : static_cast<std::uint8_t>(105 + (3 * c + 5 * r) % 151);
      }
    }
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) PutPixel(x, y, BackgroundAt(x, y), BackPage);
    }
    CopyPage(BackPage, WorkPage);
    for (int x = 97; x <= 264; ++x) {
      for (int y = 15; y <= 154; ++y)
        PutPixel(x, y, BackgroundAt(x, y) + UpsideDown(x, y), WorkPage);
    }
    CopyPage(WorkPage, DisplayPage);
    ClearPage(90, SparePage);
    QuietHost();
  }

  static int UpsideDown(int x, int y) { return Brightness[PictureAt(x - 97, 154 - y)]; }
  static int Upright(int x, int y) { return Brightness[PictureAt(x - 97, y - 15)]; }
};

// What a refresh shows: the picture columns seen above the walker's rows, how the picture lies
// there while it is off its home place, the walker's x, and whether the bar's columns are clear.
struct Seen {
  std::set<int> columns;
  bool offHome = false;
  bool upsideDown = false;
  bool upright = false;
  std::int16_t walkerX = 0;
  bool barClear = true;
};

TEST_F(PictureSlide, PushesThePictureOutUnderTheBarAndBackUpright) {
  std::vector<Seen> seen;
  Refreshes().onRefresh = [&seen](const Screen& screen) {
    Seen s;
    s.walkerX = Walker.x;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x <= 41; ++x) s.barClear &= screen.pixels[320 * y + x] == BackgroundAt(x, y);
    }
    for (int x = 42; x < ScreenWidth; ++x) {
      for (int y = 15; y < 120; ++y) {
        if (screen.pixels[320 * y + x] != BackgroundAt(x, y)) s.columns.insert(x);
      }
    }
    // Picture column 264 is the rightmost one seen; the offset follows from it.
    const int offset = s.columns.empty() ? 0 : 264 - *s.columns.rbegin();
    s.offHome = offset > 0;
    s.upsideDown = s.upright = s.offHome;
    for (const int X : s.columns) {
      for (int y = 15; y < 120 && s.offHome; ++y) {
        const int v = screen.pixels[320 * y + X] - BackgroundAt(X, y);
        s.upsideDown &= v == UpsideDown(X + offset, y);
        s.upright &= v == Upright(X + offset, y);
      }
    }
    seen.push_back(s);
  };
  PlayPictureSlideAndSettle();
  Refreshes().onRefresh = nullptr;

  for (std::size_t n = 0; n < seen.size(); ++n) EXPECT_TRUE(seen[n].barClear) << "refresh " << n;

  // One stretch without any picture column, from frame 93 out to frame 93 back. Before it the
  // last column, 264, stands upside down at X = 42; after it the same column comes back upright.
  std::size_t first = 0;
  while (first < seen.size() && !seen[first].columns.empty()) ++first;
  std::size_t last = first;
  while (last < seen.size() && seen[last].columns.empty()) ++last;
  ASSERT_GT(first, 0u);
  ASSERT_LT(last, seen.size());
  for (std::size_t n = last; n < seen.size(); ++n) {
    EXPECT_FALSE(seen[n].columns.empty()) << "refresh " << n;
  }
  EXPECT_EQ(seen[first - 1].columns, std::set<int>{42});
  EXPECT_EQ(seen[last].columns, std::set<int>{42});
  int leaving = 0, returning = 0;
  for (std::size_t n = 0; n < seen.size(); ++n) {
    if (!seen[n].offHome) continue;
    if (n < first) {
      EXPECT_TRUE(seen[n].upsideDown) << "refresh " << n;
      ++leaving;
    } else {
      EXPECT_TRUE(seen[n].upright) << "refresh " << n;
      ++returning;
    }
  }
  EXPECT_GT(leaving, 70);
  EXPECT_GT(returning, 70);

  // Until the walker reaches it, the picture stays at home though the offset is negative.
  std::set<int> home;
  for (int X = 97; X <= 264; ++X) home.insert(X);
  std::size_t atHome = 0;
  while (!seen[atHome].offHome) EXPECT_EQ(seen[atHome++].columns, home);
  EXPECT_GE(atHome, 18u);

  // The walker: in from x 320 to 17, then from -170 back to 79, then off again to 16.
  std::vector<std::int16_t> course, expected;
  for (const Seen& s : seen) {
    if (course.empty() || course.back() != s.walkerX) course.push_back(s.walkerX);
  }
  for (int x = 317; x >= 17; x -= 3) expected.push_back(static_cast<std::int16_t>(x));
  for (int x = -167; x <= 79; x += 3) expected.push_back(static_cast<std::int16_t>(x));
  for (int x = 76; x >= 19; x -= 3) expected.push_back(static_cast<std::int16_t>(x));
  EXPECT_EQ(course, expected);
  EXPECT_EQ(Walker.x, 16);
  EXPECT_EQ(Walker.y, 120);
}

// Each slide frame waits t div 2 ms and then for a retrace; each settle frame for a retrace.
TEST_F(PictureSlide, WaitsHalfTheFrameNumberInMilliseconds) {
  ShowTime time = 0;
  auto frame = [&time](int ms) {
    time += ms * TimeUnitsPerMs;
    time = (time / RefreshPeriod + 1) * RefreshPeriod;
  };
  for (int t = 0; t <= 100; ++t) frame(t / 2);
  for (int t = 100; t >= 18; --t) frame(t / 2);
  for (int t = 0; t <= 20; ++t) frame(0);

  const std::int64_t before = RefreshCount();
  const ShowTime start = ShowNow();
  PlayPictureSlideAndSettle();
  EXPECT_EQ(ShowNow() - start, time);
  EXPECT_EQ(RefreshCount() - before, time / RefreshPeriod);
}

TEST_F(PictureSlide, SettlesTheBackgroundUnderThePictureTowards40) {
  // Three corners of the area hold the named cases: 10 ends at 31, 63 at 42, 40 stays.
  PutPixel(100, 20, 10, BackPage);
  PutPixel(200, 20, 63, BackPage);
  PutPixel(150, 100, 40, BackPage);
  std::vector<std::uint8_t> back = Snapshot(BackPage);
  const std::vector<std::uint8_t> spare = Snapshot(SparePage);
  const std::vector<std::uint8_t> palette = PaletteSnapshot();
  PlayPictureSlideAndSettle();

  EXPECT_EQ(GetPixel(100, 20, BackPage), 31);
  EXPECT_EQ(GetPixel(200, 20, BackPage), 42);
  EXPECT_EQ(GetPixel(150, 100, BackPage), 40);
  for (int x = 97; x <= 264; ++x) {
    for (int y = 15; y <= 154; ++y) {
      std::uint8_t& k = back[320 * y + x];
      k = k < 40 ? std::min(k + 21, 40) : std::max(k - 21, 40);
    }
  }
  EXPECT_EQ(Snapshot(BackPage), back);
  for (int x = 97; x <= 264; ++x) {
    for (int y = 15; y <= 154; ++y) back[320 * y + x] += Upright(x, y);
  }
  EXPECT_EQ(Snapshot(WorkPage), back);
  EXPECT_EQ(Snapshot(DisplayPage), back);
  EXPECT_EQ(Snapshot(SparePage), spare);
  EXPECT_EQ(PaletteSnapshot(), palette);
}

}  // namespace
