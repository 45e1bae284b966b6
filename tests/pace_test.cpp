// The paces on a simulated vblank clock: which refreshes each display rate presents, how many
// never and how many more than once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hosts/window_pace.h"

namespace {

struct Case {
  std::int64_t milliHz;
  Pace pace;
  int locked;
  // Of the first 7000 refreshes (very nearly 100 s of the show):
  std::int64_t never;
  std::int64_t once;
  std::int64_t twice;
  std::int64_t more;
};

const Case Cases[] = {
    // 60 Hz drops one refresh in seven; 120 shows five in seven twice; 144 shows one in twenty
    // three times; 140 is locked to twice the show's rate, every refresh shown twice.
    {60000, Pace::Exact, 0, 1007, 5993, 0, 0}, {120000, Pace::Exact, 0, 0, 2014, 4986, 0},
    {140000, Pace::Exact, 2, 0, 0, 7000, 0},   {144000, Pace::Exact, 0, 0, 0, 6617, 383},
    {70000, Pace::Exact, 1, 0, 7000, 0, 0},    {59940, Pace::Exact, 0, 1013, 5987, 0, 0},
    {60000, Pace::Display, 0, 0, 7000, 0, 0},  {120000, Pace::Display, 0, 0, 7000, 0, 0},
    {140000, Pace::Display, 2, 0, 7000, 0, 0}, {144000, Pace::Display, 0, 0, 7000, 0, 0},
};

TEST(PaceTest, RefreshesPresentedAtEachVblank) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::to_string(c.milliHz) + " mHz, " +
                 (c.pace == Pace::Exact ? "exact" : "display"));
    EXPECT_EQ(LockedMultiple(c.milliHz), c.locked);
    PresentCounts counts;
    std::int64_t previous = 0;
    for (std::int64_t vblank = 0;; ++vblank) {
      const std::int64_t refresh = PresentedRefresh(c.pace, c.milliHz, vblank);
      ASSERT_GE(refresh, previous);  // never back
      previous = refresh;
      counts.Presented(refresh);
      if (refresh > 7000) break;
    }
    EXPECT_EQ(counts.Never(), c.never);
    EXPECT_EQ(counts.Once(), c.once);
    EXPECT_EQ(counts.Twice(), c.twice);
    EXPECT_EQ(counts.More(), c.more);
    EXPECT_EQ(counts.Never() + counts.Once() + counts.Twice() + counts.More(), 7000);
  }
}

TEST(PaceTest, LockedWithinHalfAPercentOfAMultiple) {
  const struct {
    std::int64_t milliHz;
    int locked;
  } cases[] = {{70086, 1},  {69800, 1},  {69700, 0},  {140172, 2}, {139475, 2}, {139470, 0},
               {210259, 3}, {280345, 4}, {240000, 0}, {35000, 0},  {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LockedMultiple(c.milliHz), c.locked) << c.milliHz;
}

TEST(PaceTest, SpeedOfEachPace) {
  EXPECT_DOUBLE_EQ(PaceSpeed(Pace::Exact, 60000), 1.0);
  EXPECT_NEAR(PaceSpeed(Pace::Display, 60000), 60 / 70.0863, 1e-5);
  EXPECT_NEAR(PaceSpeed(Pace::Display, 144000), 144 / 70.0863, 1e-5);
  EXPECT_NEAR(PaceSpeed(Pace::Exact, 140000), 140 / 140.1726, 1e-5);  // locked: a little slow
}

}  // namespace
