// Lines, rectangles and filled boxes: exactly which pixels each call changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "tests/headless.h"

namespace {

using Point = std::pair<int, int>;

// The pointer is only a means of running the registration as a static initialiser, since
// GoogleTest has to know of an environment before the tests start; GoogleTest then owns it.
const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

// The pixels of the page that differ from the background colour.
std::set<Point> Changed(Page page, int background) {
  std::set<Point> points;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // A pixel drawn in the background's own value can't be told from an untouched one, so each
      // test clears to a value other than the one it draws.
      if (GetPixel(x, y, page) != background) points.insert({x, y});
    }
  }
  return points;
}

TEST(SignTest, GivesTheSignOfAReal) {
  // 1e-300 would become 0 if narrowed to single precision, so these cases also catch a lost
  // exponent.
  const std::pair<Real, int> cases[] = {{0.0, 0},      {-0.0, 0},  {1e-300, 1},
                                        {-1e-300, -1}, {319.0, 1}, {-319.0, -1}};
  for (const auto& [v, sign] : cases) EXPECT_EQ(Sign(v), sign) << "Sign(" << v << ")";
}

struct LineCase {
  std::int16_t x1, y1, x2, y2;
  std::vector<Point> pixels;
};

// The expected pixels follow a term that starts at long div 2, gains the short length at each step
// and, on reaching the long one, drops by it and moves the short axis. For (0, 0) to (4, 1) it
// runs 2, 3, 4: y moves at x = 2.
TEST(DrawLineTest, PlotsThePixelsOfTheErrorTerm) {
  // Direction matters: (0, 0) to (4, 1) holds (2, 1), but the way back holds (2, 0), so sloping
  // lines come in both directions.
  const LineCase cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 6, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}},
      {6, 3, 0, 0, {{6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}}},
      // An odd longer axis: the remainder of long div 2 is dropped.
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      {319, 0, 316, 3, {{319, 0}, {318, 1}, {317, 2}, {316, 3}}},
      {10, 5, 2, 5, {{10, 5}, {9, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}},
  };
  for (const LineCase& c : cases) {
    ClearPage(0, WorkPage);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 7, WorkPage);
    // Comparing sets catches missing and stray pixels alike, but not the order of plotting or a
    // pixel plotted twice.
    EXPECT_EQ(Changed(WorkPage, 0), std::set<Point>(c.pixels.begin(), c.pixels.end()))
        << "DrawLine(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
  }
}

TEST(DrawLineTest, AFullColumnIsItsTwoHundredPixels) {
  for (const auto& [y1, y2] : {std::pair<std::int16_t, std::int16_t>{0, 199}, {199, 0}}) {
    ClearPage(0, WorkPage);
    DrawLine(10, y1, 10, y2, 300, WorkPage);
    const std::set<Point> changed = Changed(WorkPage, 0);
    // With exactly 200 changed pixels and all 200 rows of column 10 holding 44 (300 - 256),
    // nothing outside the column can have changed.
    EXPECT_EQ(changed.size(), 200u);
    for (int y = 0; y < ScreenHeight; ++y) EXPECT_EQ(GetPixel(10, y, WorkPage), 44);
  }
}

TEST(DrawRectangleTest, ChangesTheBorderOfThePictureAreaOnly) {
  // From any corner: the sides are vertical or horizontal, so the pixels are the same.
  const std::int16_t corners[][4] = {
      {97, 15, 264, 154}, {264, 154, 97, 15}, {97, 154, 264, 15}, {264, 15, 97, 154}};
  for (const auto& c : corners) {
    ClearPage(3, BackPage);
    DrawRectangle(c[0], c[1], c[2], c[3], 147, BackPage);
    const std::set<Point> changed = Changed(BackPage, 3);
    // 168 columns by 140 rows: 2 * 168 + 2 * 140, less the 4 corners counted twice, is 612.
    // Together with the border check below, this count proves the outline has no gaps.
    EXPECT_EQ(changed.size(), 612u);
    for (const Point& p : changed) {
      // Matching one edge coordinate is not enough, as (97, 0) would pass; the range check rules
      // out sides that overshoot a corner.
      const bool border = p.first == 97 || p.first == 264 || p.second == 15 || p.second == 154;
      EXPECT_TRUE(border && p.first >= 97 && p.first <= 264 && p.second >= 15 && p.second <= 154)
          << p.first << ", " << p.second;
      EXPECT_EQ(GetPixel(p.first, p.second, BackPage), 147);
    }
  }
}

struct BoxCase {
  std::int16_t x1, y1, x2, y2;
  std::set<Point> pixels;
};

// Both corners are included, and reversed ones give an empty set. It does not wrap at x = 319, so
// the wrapping case lists its pixels by hand.
std::set<Point> Box(int x1, int y1, int x2, int y2) {
  std::set<Point> points;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) points.insert({x, y});
  }
  return points;
}

TEST(FillBoxTest, FillsEveryRowOfTheBox) {
  const BoxCase cases[] = {
      {0, 0, 4, 199, Box(0, 0, 4, 199)},
      {10, 20, 9, 30, {}},   // width 0
      {10, 30, 20, 20, {}},  // y1 > y2
      {7, 7, 7, 7, {{7, 7}}},
      {0, 0, 319, 199, Box(0, 0, 319, 199)},
      // A row running past x = 319 goes on at the start of the next row.
      {318, 5, 321, 6, {{318, 5}, {319, 5}, {0, 6}, {1, 6}, {318, 6}, {319, 6}, {0, 7}, {1, 7}}},
  };
  for (const BoxCase& c : cases) {
    ClearPage(9, SparePage);
    FillBox(c.x1, c.y1, c.x2, c.y2, 0, SparePage);
    EXPECT_EQ(Changed(SparePage, 9), c.pixels)
        << "FillBox(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
  }
}

TEST(FillBoxTest, StoresTheColourModulo256) {
  ClearPage(0, SparePage);
  FillBox(1, 1, 2, 2, 300, SparePage);
  EXPECT_EQ(GetPixel(2, 2, SparePage), 44);
}

}  // namespace
