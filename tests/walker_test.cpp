// The walker's frame steps and drawing, and the logo laid along the bar.
#include "scenes/walker.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/scene_fixture.h"

namespace {

class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShow();
    MakeSprites(false);
    MakeLogo();
  }
};

TEST_F(WalkerTest, AdvanceStepsOneOrTwoAndRestartsAtZero) {
  const struct {
    std::int16_t from;
    std::set<std::int16_t> next;
  } cases[] = {{0, {1, 2}}, {33, {34, 35}}, {34, {35, 0}}, {35, {0}}};
  Reseed(3);
  for (const auto& c : cases) {
    std::set<std::int16_t> seen;
    for (int n = 0; n < 64; ++n) {
      Walker.frame = c.from;
      AdvanceWalker();
      seen.insert(Walker.frame);
    }
    EXPECT_EQ(seen, c.next) << "from " << c.from;
  }
}

// The frame pixel that each orientation shows at (i, j) of the drawing.
struct OrientationCase {
  const char* name;
  Orientation orientation;
  int (*column)(int i);
  int (*row)(int j);
};
const OrientationCase Orientations[] = {
    {"as stored", Orientation::AsStored, [](int i) { return i; }, [](int j) { return j; }},
    {"mirrored", Orientation::Mirrored, [](int i) { return 19 - i; }, [](int j) { return j; }},
    {"upside down", Orientation::UpsideDown, [](int i) { return i; }, [](int j) { return 27 - j; }},
};

TEST_F(WalkerTest, DrawsTheOrientedFrameBetweenExclusiveBounds) {
  constexpr std::uint8_t Ground = 1;  // no frame pixel has this value
  constexpr std::int16_t Top = 100;
  Walker.frame = 5;
  // Across the bar's edge at column 41, in the open, and over the right edge, where column 320
  // would be the first pixel of the next row.
  for (const std::int16_t originX : {30, 150, 305}) {
    for (const OrientationCase& o : Orientations) {
      ClearPage(Ground, WorkPage);
      DrawWalker(originX, Top, o.orientation, 41, 320, WorkPage);
      for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
          const int i = x - originX, j = y - Top;
          std::uint8_t expected = Ground;
          if (i >= 0 && i < SpriteWidth && j >= 0 && j < SpriteHeight && x > 41) {
            const std::uint8_t v = SpritePixel(5, o.column(i), o.row(j));
            if (v != SpriteTransparent) expected = v;
          }
          ASSERT_EQ(GetPixel(x, y, WorkPage), expected)
              << o.name << " at origin " << originX << ", pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST_F(WalkerTest, DrawsNothingAtOrLeftOfTheLowBoundNorAtTheHighOne) {
  ClearPage(1, BackPage);
  const std::vector<std::uint8_t> before = Snapshot(BackPage);
  Walker.frame = 0;
  DrawWalker(22, 40, Orientation::Mirrored, 41, 320, BackPage);   // columns 22..41
  DrawWalker(320, 40, Orientation::Mirrored, 41, 320, BackPage);  // would be row 41
  EXPECT_EQ(Snapshot(BackPage), before);
}

TEST_F(WalkerTest, LogoLowersTheColourOfWorkPageOnAnyPage) {
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) PutPixel(x, y, x + 3 * y, WorkPage);
  }
  const std::vector<std::uint8_t> work = Snapshot(WorkPage);
  ClearPage(77, BackPage);
  OverlayLogo(BackPage);

  EXPECT_EQ(Snapshot(WorkPage), work);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // Screen (x, y) holds logo pixel (195 - y, x - 6) where the logo lies.
      const int c = 195 - y, r = x - 6;
      std::uint8_t expected = 77;
      if (c >= 0 && c < LogoWidth && r >= 0 && r < LogoHeight) {
        const std::uint8_t v = Logo[c + LogoWidth * r];
        if (v != 0) expected = static_cast<std::uint8_t>(x + 3 * y - v);  // as a byte
      }
      ASSERT_EQ(GetPixel(x, y, BackPage), expected) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
