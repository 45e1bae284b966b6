// --loop: the show played round after round, each from a machine made new, in memory that stays
// flat however many rounds run; on a timeline, each round from rest, whatever the viewer did in
// the round before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/setup.h"
#include "output/refresh_hashes.h"
#include "program.h"
#include "show/rounds.h"
#include "tests/golden.h"
#include "tests/xserver.h"

namespace {

struct Measured {
  int exitCode;
  long peakKilobytes;  // the largest resident set
  double cpuSeconds;
};

Measured Measure(const std::vector<std::string>& arguments) {
  const StartedProgram started = StartProgram(arguments);
  int status = 0;
  rusage usage = {};
  wait4(started.pid, &status, 0, &usage);
  unlink(started.outName.c_str());
  unlink(started.errName.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss,
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

// The least peak of three runs: the layout of each process adds some noise.
Measured LeastOfThree(const std::vector<std::string>& arguments) {
  Measured least = Measure(arguments);
  for (int i = 0; i < 2; ++i) {
    const Measured run = Measure(arguments);
    EXPECT_EQ(run.exitCode, 0);
    least.peakKilobytes = std::min(least.peakKilobytes, run.peakKilobytes);
  }
  return least;
}

// Twenty rounds take about twenty times the work of one (more than five times, whatever the
// start-up of the process costs), and no more memory (within the loop's own few library pages).
// The programs run without address randomisation where the system allows it, each laid out as
// the others: where the libraries land moves a peak by some hundred kilobytes, which failed the
// test about once in thirty runs.
TEST(LoopTest, TwentyRoundsInTheMemoryOfOne) {
  const int layout = personality(0xffffffff);
  ASSERT_NE(layout, -1);
  personality(static_cast<unsigned long>(layout) | ADDR_NO_RANDOMIZE);  // where the system lets us
  const Measured one = LeastOfThree({"--headless", "--seed", "7"});
  const Measured twenty = LeastOfThree({"--headless", "--seed", "7", "--loop", "20"});
  personality(static_cast<unsigned long>(layout));
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(twenty.exitCode, 0);
  EXPECT_GT(twenty.cpuSeconds, 5 * one.cpuSeconds);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer holds on to freed memory for a while
  EXPECT_LE(twenty.peakKilobytes, one.peakKilobytes * 103 / 100)
      << one.peakKilobytes << " kB for one round";
#endif
}

using Action = std::function<void(Timeline&)>;
// A round and a refresh of it.
using Moment = std::pair<std::uint64_t, std::int64_t>;

// A viewer of a loop in a window: actions when a refresh of a round is presented, taken as a
// window takes its events, after the refresh; one that starts the show again unwinds, and the
// rest wait for the next refresh presented. Held with nothing to do, it notes where and plays on.
class LoopViewer final : public Host {
 public:
  LoopViewer(Timeline& timeline, const LoopRound& round, std::map<Moment, std::vector<Action>> at)
      : timeline_(timeline), round_(round), at_(std::move(at)) {}

  void OpenScreen() override {
    // A loop that skipped its rounds unseen would run for ever: the viewer gives up on it.
    if (round_.number > 5) StopShow(1);
  }
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {
    if (timeline_.Holding()) {
      holds.push_back({round_.number, timeline_.Shown()});
      timeline_.SetPaused(false);
    }
  }
  void Refresh(std::int64_t number, const Screen& screen) override {
    timeline_.OnRefresh(number);
    if (timeline_.Skipping()) return;
    presented.push_back({round_.number, number});
    hashes.push_back(HashScreen(screen));
    if (const auto actions = at_.find({round_.number, number}); actions != at_.end()) {
      events_.insert(events_.end(), actions->second.begin(), actions->second.end());
      at_.erase(actions);
    }
  }
  void PollEvents() override {
    while (!timeline_.Skipping() && !events_.empty()) {
      const Action action = std::move(events_.front());
      events_.pop_front();
      action(timeline_);
    }
  }

  // The refreshes of a round presented, in their order.
  std::vector<std::int64_t> Presented(std::uint64_t round) const {
    std::vector<std::int64_t> numbers;
    for (const auto& [r, number] : presented) {
      if (r == round) numbers.push_back(number);
    }
    return numbers;
  }

  std::vector<Moment> presented;
  std::vector<std::uint64_t> hashes;
  std::vector<Moment> holds;

 private:
  Timeline& timeline_;
  const LoopRound& round_;
  std::map<Moment, std::vector<Action>> at_;
  std::deque<Action> events_;
};

// The refreshes 1 to n.
std::vector<std::int64_t> Whole(std::size_t n) {
  std::vector<std::int64_t> numbers(n);
  for (std::size_t i = 0; i < n; ++i) numbers[i] = static_cast<std::int64_t>(i) + 1;
  return numbers;
}

struct Loop {
  int exitCode;
  std::uint64_t rounds;  // the rounds begun
  LoopViewer viewer;
};

// Seed 7 in `rounds` rounds (0: endless) on a timeline, from refresh `from`, with these keys and
// these actions of a viewer; every refresh presented is checked against the golden run where
// there are no keys.
Loop PlayLoop(std::uint64_t rounds, std::int64_t from, std::map<Moment, std::vector<Action>> at,
              const std::vector<ShowTime>& keys = {}) {
  Timeline timeline;
  LoopRound round;
  round.rounds = rounds;
  Loop loop{0, 0, LoopViewer(timeline, round, std::move(at))};
  ShowSetup setup;
  setup.host = &loop.viewer;
  setup.seed = 7;
  setup.keys = keys;
  if (from > 1) timeline.SeekTo(from);
  loop.exitCode = PlayRounds(setup, &timeline, round, true);
  loop.rounds = round.number;
  for (std::size_t i = 0; keys.empty() && i < loop.viewer.presented.size(); ++i) {
    const auto k = static_cast<std::size_t>(loop.viewer.presented[i].second);
    EXPECT_EQ(loop.viewer.hashes[i], Golden()[k - 1]) << "refresh " << k << " presented as " << i;
  }
  return loop;
}

// Past a round's end (the next scene in the finale, a seek on past the end) the next round starts
// and is shown from its first refresh, paused or playing as the viewer left it.
TEST(LoopTest, PastTheEndOfARoundTheNextIsShownWhole) {
  const std::int64_t last = static_cast<std::int64_t>(Golden().size());
  const std::int64_t finale = last - 300;  // in the finale, which runs 330 refreshes and more
  const Action next = [](Timeline& t) { t.NextScene(); };
  const Action on = [](Timeline& t) { t.SeekBy(5 * TimeUnitsPerSecond); };
  const Action pause = [](Timeline& t) { t.SetPaused(true); };
  const Action stop = [](Timeline&) { StopShow(0); };
  {
    SCOPED_TRACE("--loop 3 from the finale, the next scene there: rounds 2 and 3 play whole");
    const Loop loop = PlayLoop(3, finale, {{{1, finale + 10}, {next}}});
    EXPECT_EQ(loop.exitCode, 0);
    EXPECT_EQ(loop.rounds, 3u);
    EXPECT_EQ(loop.viewer.Presented(1),
              (std::vector<std::int64_t>{finale, finale + 1, finale + 2, finale + 3, finale + 4,
                                         finale + 5, finale + 6, finale + 7, finale + 8, finale + 9,
                                         finale + 10}));
    EXPECT_EQ(loop.viewer.Presented(2), Whole(Golden().size()));
    EXPECT_EQ(loop.viewer.Presented(3), Whole(Golden().size()));
  }
  {
    SCOPED_TRACE("paused, the next scene in the finale lands on the next round's first refresh");
    const Loop loop = PlayLoop(2, finale, {{{1, finale}, {pause, next}}});
    EXPECT_EQ(loop.rounds, 2u);
    EXPECT_EQ(loop.viewer.holds, (std::vector<Moment>{{2, 1}}));
    EXPECT_EQ(loop.viewer.Presented(2), Whole(Golden().size()));
  }
  {
    SCOPED_TRACE("an endless loop, a seek on past the end: round 2 plays until the window closes");
    const Loop loop = PlayLoop(0, last - 100, {{{1, last - 100}, {on}}, {{2, 500}, {stop}}});
    EXPECT_EQ(loop.exitCode, 0);
    EXPECT_EQ(loop.rounds, 2u);
    EXPECT_EQ(loop.viewer.Presented(1), (std::vector<std::int64_t>{last - 100}));
    EXPECT_EQ(loop.viewer.Presented(2), Whole(500));
  }
}

// A seek back in round 1 replays its key log; round 2 plays its own key script all the same, and
// a press in it joins that script.
TEST(LoopTest, EachRoundPlaysItsOwnKeyScript) {
  const ShowTime script = 24 * TimeUnitsPerSecond + TimeUnitsPerSecond / 2;
  const Action back = [](Timeline& t) { t.SeekBy(-5 * TimeUnitsPerSecond); };
  const Action press = [](Timeline& t) { t.PressPersonKey(' '); };
  const Loop loop = PlayLoop(2, 2550, {{{1, 2560}, {back}}, {{2, 300}, {press}}}, {script});
  EXPECT_EQ(loop.exitCode, 0);
  EXPECT_EQ(loop.rounds, 2u);
  EXPECT_EQ(KeyLog(), (std::vector<ShowTime>{300 * RefreshPeriod, script}));
}

// ---- In a window, under Xvfb ----

using namespace std::chrono_literals;

// The endless loop from the finale, paused, and the next scene: the window shows the next round's
// first refresh and still takes its keys (F12, Ctrl+Q), rather than skipping rounds unseen for
// ever.
TEST(LoopTest, InAWindowTheNextSceneInTheFinaleShowsTheNextRound) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  const TemporaryFolder folder;
  const std::string err = folder / "err.txt";
  const pid_t pid =
      Spawn({BOWALURET_BINARY, "--seed", "7", "--loop", "--from", "finale"}, folder / "out.txt",
            err, {.directory = folder.path(), .environment = {"DISPLAY=" + server.Display()}});
  const std::string xdotool = "DISPLAY=" + server.Display() + " timeout 60 xdotool ";
  const auto said = [&](const std::string& text) {
    return ReadWhole(err).find(text) != std::string::npos;
  };
  const bool found = std::system((xdotool + "search --sync --name '^bowaluret$' windowfocus "
                                            ">/dev/null 2>&1")
                                     .c_str()) == 0;
  EXPECT_TRUE(found) << "no window named bowaluret";
  if (found) {
    EXPECT_EQ(std::system((xdotool + "key F5 F8").c_str()), 0);
    // F12 saves what is shown when it comes, which on a slow machine may still be the finale:
    // it is pressed again until the next round's first refresh is saved.
    EXPECT_TRUE(WaitUntil([&] {
      return std::system((xdotool + "key F12").c_str()) == 0 &&
             WaitUntil([&] { return said("-r000001.png"); }, 200ms);
    })) << ReadWhole(err);
    EXPECT_EQ(std::system((xdotool + "key ctrl+q").c_str()), 0);
  }
  EXPECT_EQ(WaitFor(pid, Deadline), 0) << ReadWhole(err);
}

}  // namespace
