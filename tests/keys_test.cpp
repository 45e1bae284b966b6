// The key queue of 16 codes, PollKey and FlushKeys, the key script, and the signals: SIGINT is
// the break key, SIGTERM and SIGHUP end the program with its outputs finished.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "display/machine.h"
#include "display/setup.h"
#include "tests/headless.h"

namespace {

const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadless>);

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsMode();
    SetKeyScript({});
    DropWaitingKeys();
  }
};

std::vector<int> TakeAll() {
  std::vector<int> codes;
  while (KeyWaiting()) codes.push_back(NextKey());
  return codes;
}

struct FlushCase {
  const char* name;
  std::vector<std::uint8_t> pressed;
  std::vector<int> left;  // still waiting after the flush
};

TEST_F(KeysTest, FlushKeysTakesKeysUntilPollKeyFindsNone) {
  const FlushCase cases[] = {
      {"no key", {}, {}},
      {"three keys", {'a', 'b', 'c'}, {}},
      {"a cursor key yields two codes", {0, 72}, {}},
      {"a code of 255 looks like no key", {255, 'x', 'y'}, {'x', 'y'}},
      {"255 behind a key", {'a', 255, 'b'}, {'b'}},
  };
  for (const FlushCase& c : cases) {
    DropWaitingKeys();
    for (std::uint8_t code : c.pressed) PressKey(code);
    FlushKeys();
    EXPECT_EQ(LastKey, 255) << c.name;
    EXPECT_EQ(TakeAll(), c.left) << c.name;
  }
}

TEST_F(KeysTest, PollKeyTakesOneCodeOrMarksNone) {
  PressKey(0);
  PressKey(59);
  PollKey();
  EXPECT_EQ(LastKey, 0);
  EXPECT_TRUE(KeyWaiting());
  PollKey();
  EXPECT_EQ(LastKey, 59);
  EXPECT_FALSE(KeyWaiting());
  PollKey();
  EXPECT_EQ(LastKey, 255);
}

TEST_F(KeysTest, TestingForAKeyTakesNothing) {
  PressKey('k');
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 'k');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeysTest, TheQueueHolds16CodesAndDropsPressesThatFindItFull) {
  for (int code = 1; code <= 17; ++code) PressKey(static_cast<std::uint8_t>(code));
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(NextKey());
  for (int code = 20; code <= 31; ++code) PressKey(static_cast<std::uint8_t>(code));
  // 6 codes were left, so 10 of the 12 new presses fit; 17, 30 and 31 are lost.
  EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(TakeAll(),
            (std::vector<int>{11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
}

TEST_F(KeysTest, TheScriptPressesSpaceAtItsShowTimes) {
  const ShowTime second = TimeUnitsPerSecond;
  SetKeyScript({second / 2, second, second});
  WaitMs(499);
  EXPECT_FALSE(KeyWaiting());
  WaitMs(1);
  EXPECT_EQ(TakeAll(), (std::vector<int>{32}));
  WaitMs(499);
  EXPECT_FALSE(KeyWaiting());
  WaitMs(1);
  EXPECT_EQ(TakeAll(), (std::vector<int>{32, 32}));
  WaitMs(10000);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeysTest, ScriptedPressesFillTheQueueLikeAnyOther) {
  SetKeyScript(std::vector<ShowTime>(20, TimeUnitsPerMs));
  WaitMs(2);
  EXPECT_EQ(TakeAll().size(), 16u);
}

TEST_F(KeysTest, TextModeDropsTheKeysStillWaiting) {
  PressKey('q');
  SetTextMode();
  EXPECT_FALSE(KeyWaiting());
}

// Presses from outside reach the show at a refresh, stamped with its time, as the window's keys
// do: a key log of those times replays the run exactly.
TEST_F(KeysTest, SigintIsTheBreakKeyAtTheNextRefreshAndEndsNothing) {
  std::raise(SIGINT);
  std::raise(SIGINT);
  EXPECT_FALSE(KeyWaiting());
  WaitRetrace();
  EXPECT_EQ(TakeAll(), (std::vector<int>{3, 3}));
  std::raise(SIGINT);
  WaitRetrace();
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());
  WaitRetrace();  // still running
}

TEST_F(KeysTest, SigtermAndSighupEndTheProgramWithItsOutputsFinished) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          // As the program runs a show: a stop unwinds to it, and it finishes the outputs.
          Refreshes().onFinish = [] { std::fputs("output finished\n", stderr); };
          try {
            std::raise(signal);
            WaitRetrace();
            std::fputs("the show went on\n", stderr);
            std::exit(0);
          } catch (const ShowStopped& stop) {
            Refreshes().Finish();
            std::exit(stop.exitCode);
          }
        },
        ::testing::ExitedWithCode(128 + signal), "^output finished\n$")
        << "signal " << signal;
  }
}

}  // namespace
