// The retrace clock: refresh k at k refresh periods after the mode switch, the retrace wait, the
// millisecond delay, and the flip rule that shows every flipped image at least once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "tests/headless.h"

namespace {

constexpr ShowTime Ms = TimeUnitsPerMs;

// What one refresh showed: its number, when it came and the first byte of the screen.
struct Shown {
  std::int64_t number;
  ShowTime at;
  int pixel;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
  *out << "refresh " << s.number << " at " << s.at << " showing " << s.pixel;
}

// Every refresh since the test's last mode switch.
std::vector<Shown> ShownSoFar() {
  const RefreshRecorder& recorder = Refreshes();
  std::vector<Shown> shown;
  for (std::size_t i = 0; i < recorder.numbers.size(); ++i) {
    shown.push_back({recorder.numbers[i], recorder.times[i], recorder.screens[i][0]});
  }
  return shown;
}

// A host that paces the show as a window does, noting every show time it is asked to wait for.
class PacingHost final : public Host {
 public:
  void OpenScreen() override { waits.clear(); }
  void CloseScreen() override {}
  void WaitUntil(ShowTime when) override { waits.push_back(when); }
  void Refresh(std::int64_t, const Screen&) override {}
  void PollEvents() override {}
  std::vector<ShowTime> waits;
};

std::uint8_t ImageA[PageBytes], ImageB[PageBytes], ImageC[PageBytes], Saved[PageBytes];

class ClockEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartHeadless();
    std::memset(ImageA, 'A', PageBytes);
    std::memset(ImageB, 'B', PageBytes);
    std::memset(ImageC, 'C', PageBytes);
  }
};
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new ClockEnvironment);

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // The long waits count their refreshes without keeping the screens.
  static void Start(RecordedParts parts = {}) {
    SetGraphicsMode();
    Refreshes().Record(parts);
  }
};

TEST_F(ClockTest, RefreshKComesKPeriodsAfterTheModeSwitch) {
  WaitMs(1000);
  // 125,875,000 / 1,796,000 = 70.086 refreshes a second.
  const std::vector<Shown> shown = ShownSoFar();
  ASSERT_EQ(shown.size(), 70u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::int64_t k = static_cast<std::int64_t>(i) + 1;
    EXPECT_EQ(shown[i], (Shown{k, k * RefreshPeriod, 0}));
  }
  EXPECT_EQ(ShowNow(), 1000 * Ms);
  EXPECT_EQ(RefreshCount(), 70);
}

TEST_F(ClockTest, AModeSwitchStartsTheClockAfresh) {
  WaitMs(100);
  SetGraphicsMode();
  EXPECT_EQ(ShowNow(), 0);
  EXPECT_EQ(RefreshCount(), 0);
  WaitRetrace();
  EXPECT_EQ(ShowNow(), RefreshPeriod);
  EXPECT_EQ(RefreshCount(), 1);
}

struct DelayCase {
  std::int16_t ms;
  std::int64_t refreshes;  // the ticks passed on the way
};

TEST_F(ClockTest, WaitMsAdvancesByItsMillisecondsAndShowsTheTicksOnTheWay) {
  const DelayCase cases[] = {{0, 0}, {1, 0}, {14, 0}, {15, 1}, {29, 2}, {1000, 70}, {14368, 1007}};
  for (const DelayCase& c : cases) {
    Start({.screens = false});
    WaitMs(c.ms);
    EXPECT_EQ(ShowNow(), c.ms * Ms) << "WaitMs(" << c.ms << ")";
    EXPECT_EQ(RefreshCount(), c.refreshes) << "WaitMs(" << c.ms << ")";
    EXPECT_EQ(static_cast<std::int64_t>(Refreshes().numbers.size()), c.refreshes);
  }
}

struct RetraceCase {
  std::int16_t ms;    // time drawn before the wait
  std::int64_t tick;  // where WaitRetrace lands
};

TEST_F(ClockTest, WaitRetraceLandsOnTheNextTickStrictlyAfterNow) {
  // 14,368 ms is exactly tick 1007: a wait called on a tick waits for the next one.
  const RetraceCase cases[] = {{0, 1}, {1, 1}, {14, 1}, {15, 2}, {1000, 71}, {14368, 1008}};
  for (const RetraceCase& c : cases) {
    Start({.screens = false});
    WaitMs(c.ms);
    WaitRetrace();
    EXPECT_EQ(ShowNow(), c.tick * RefreshPeriod) << "after WaitMs(" << c.ms << ")";
    EXPECT_EQ(RefreshCount(), c.tick) << "after WaitMs(" << c.ms << ")";
  }
}

TEST_F(ClockTest, TwoRetraceWaitsTakeOneFullPeriodMoreThanTheFirst) {
  WaitMs(5);
  WaitRetrace();
  const ShowTime first = ShowNow();
  WaitRetrace();
  EXPECT_EQ(ShowNow() - first, RefreshPeriod);
}

TEST_F(ClockTest, ARefreshShowsTheScreenAsItStandsAtItsTick) {
  PutPixel(0, 0, 5, DisplayPage);
  WaitRetrace();
  PutPixel(0, 0, 6, DisplayPage);
  PutPixel(0, 0, 7, DisplayPage);
  WaitRetrace();
  EXPECT_EQ(ShownSoFar(), (std::vector<Shown>{{1, RefreshPeriod, 5}, {2, 2 * RefreshPeriod, 7}}));
}

TEST_F(ClockTest, TextModeStopsTheRefreshes) {
  WaitRetrace();
  SetTextMode();
  WaitMs(100);
  WaitRetrace();
  EXPECT_EQ(RefreshCount(), 1);
}

enum class Step { FlipA, FlipB, FlipC, Retrace, Ms5, Ms20, Poke, SaveScreen, Recolour };

void Take(Step step) {
  switch (step) {
    case Step::FlipA:
      CopyPage(ImageA, DisplayPage);
      break;
    case Step::FlipB:
      CopyPage(ImageB, DisplayPage);
      break;
    case Step::FlipC:
      CopyPage(ImageC, DisplayPage);
      break;
    case Step::Retrace:
      WaitRetrace();
      break;
    case Step::Ms5:
      WaitMs(5);
      break;
    case Step::Ms20:
      WaitMs(20);
      break;
    case Step::Poke:
      PutPixel(1, 0, 9, DisplayPage);
      break;
    case Step::SaveScreen:
      CopyPage(DisplayPage, Saved);
      break;
    case Step::Recolour:
      SetColor(65, 1, 2, 3);
      break;
  }
}

struct FlipCase {
  const char* name;
  std::vector<Step> steps;
  ShowTime end;            // the show time after the last step
  std::vector<int> shown;  // the first byte of every refresh given
};

TEST_F(ClockTest, AFlipNeverOverwritesAnImageNoRefreshHasShown) {
  using S = Step;
  const ShowTime T = RefreshPeriod;
  const FlipCase cases[] = {
      {"unpaced flips wait a tick each", {S::FlipA, S::FlipB, S::FlipC}, 2 * T, {'A', 'B'}},
      {"paced flips never wait", {S::Retrace, S::FlipA, S::Retrace, S::FlipB}, 2 * T, {0, 'A'}},
      {"a delay within the period", {S::FlipA, S::Ms5, S::FlipB}, T, {'A'}},
      {"a delay past a tick", {S::FlipA, S::Ms20, S::FlipB}, 20 * Ms, {'A'}},
      {"the first flip", {S::FlipA}, 0, {}},
      {"writes, reads and colours are no flips",
       {S::FlipA, S::Poke, S::SaveScreen, S::Recolour, S::Poke},
       0,
       {}},
      {"a flip after writes into the screen", {S::Poke, S::FlipA}, 0, {}},
      {"a copy out of the screen between flips", {S::FlipA, S::SaveScreen, S::FlipB}, T, {'A'}},
  };
  for (const FlipCase& c : cases) {
    Start();
    for (Step step : c.steps) Take(step);
    EXPECT_EQ(ShowNow(), c.end) << c.name;
    std::vector<int> shown;
    for (const Shown& s : ShownSoFar()) shown.push_back(s.pixel);
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// The show's time is virtual on every host: a wait starts from the show time at which it was
// asked for, however late the host wakes, so the host is asked for the schedule's times alone.
TEST_F(ClockTest, AHostPacesTheShowTimesTheShowAsksFor) {
  PacingHost pacing;
  UseHost(&pacing);
  Start();
  CopyPage(ImageA, DisplayPage);
  CopyPage(ImageB, DisplayPage);  // waits for tick 1, which shows A
  WaitMs(5);
  WaitRetrace();
  UseHost(&HeadlessHost());
  const ShowTime T = RefreshPeriod;
  EXPECT_EQ(pacing.waits, (std::vector<ShowTime>{T, T, T + 5 * Ms, 2 * T, 2 * T}));
  EXPECT_EQ(ShownSoFar(), (std::vector<Shown>{{1, T, 'A'}, {2, 2 * T, 'B'}}));
}

}  // namespace
