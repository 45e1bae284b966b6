// Key floods through the whole show, each run in a child process of its own (the show runs once
// a process): 100,000 scripted presses, or a held key's presses at every refresh, never skip a
// scene, shorten only the title, ripple and erosion scenes, never put more than 16 codes in the
// queue, and take no more memory than a show without keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "show/show.h"
#include "tests/refresh_recorder.h"

namespace {

constexpr int SceneCount = 9;
constexpr std::uint64_t Seed = 5;

// What a child sends back about its show.
struct Report {
  char names[SceneCount][32] = {};
  long long first[SceneCount] = {};
  long long last[SceneCount] = {};
  int scenes = 0;
  int mostWaiting = 0;  // the most codes found waiting at any refresh
  int leftWaiting = 0;  // codes still waiting after the finale
  long maxAnonKb = 0;   // the most anonymous memory seen at any refresh and at the end
  long long length(int scene) const { return last[scene] - first[scene] + 1; }
};

// At every refresh: the presses of a held key if asked, then a look at the queue, taking every
// waiting code and giving them back in their order. All presses of a flood are the same code
// 32, so taking them here instead of at the scene's next key test changes nothing for the show.
void WatchQueue(int pressesPerRefresh, int& mostWaiting) {
  for (int i = 0; i < pressesPerRefresh; ++i) PressKey(32);
  std::uint8_t codes[64];
  int waiting = 0;
  while (waiting < 64 && KeyWaiting()) codes[waiting++] = NextKey();
  for (int i = 0; i < waiting; ++i) PressKey(codes[i]);
  mostWaiting = std::max(mostWaiting, waiting);
}

// The process's anonymous memory now, in KiB: what the show takes, without the pages of the
// program's code, which a child maps more or less of by the paths it runs.
long AnonymousKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  long kb = 0;
  char line[256];
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
  }
  if (status != nullptr) std::fclose(status);
  return kb;
}

struct FloodCase {
  std::vector<ShowTime>* script;  // moved into the child's key script, so that it is not copied
  int pressesPerRefresh;
};

// Plays the show headless in a child process and reads its report; false if the child did not
// end with exit code 0 after the show.
bool PlayInChild(const FloodCase& flood, Report& report) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    static Report mine;
    static auto host = MakeHeadlessHost();
    static RefreshRecorder watch;
    watch.onRefresh = [presses = flood.pressesPerRefresh](const Screen&) {
      WatchQueue(presses, mine.mostWaiting);
      mine.maxAnonKb = std::max(mine.maxAnonKb, AnonymousKb());
    };
    ShowSetup setup;
    setup.host = host.get();
    setup.seed = Seed;
    setup.breakKeyPresses = false;
    if (flood.script != nullptr) setup.keys = std::move(*flood.script);
    setup.sinks = {&watch};
    RunShow(std::move(setup), [](const SceneRun& scene) {
      if (mine.scenes < SceneCount) {
        std::strncpy(mine.names[mine.scenes], scene.name, sizeof mine.names[0] - 1);
        mine.first[mine.scenes] = scene.first;
        mine.last[mine.scenes] = scene.last;
      }
      ++mine.scenes;
      // After the last scene nothing takes keys any more: what is waiting stays to the end.
      if (std::strcmp(scene.name, "PlayFinale") == 0) {
        while (KeyWaiting()) {
          NextKey();
          ++mine.leftWaiting;
        }
      }
    });
    mine.maxAnonKb = std::max(mine.maxAnonKb, AnonymousKb());
    const bool sent = write(pipeEnds[1], &mine, sizeof mine) == sizeof mine;
    _exit(sent ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&report);
  for (ssize_t n = 0; got < sizeof report; got += static_cast<std::size_t>(n)) {
    n = read(pipeEnds[0], bytes + got, sizeof report - got);
    if (n <= 0) break;
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == sizeof report && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class KeyFloodTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A press every 0.4 ms from the start to past the end of the show, made before any child
    // starts, so that every child holds it alike.
    for (int i = 0; i < 100000; ++i) {
      HundredThousand().push_back(i * 400 * TimeUnitsPerSecond / 1000000);
    }
    ASSERT_TRUE(PlayInChild({nullptr, 0}, Quiet()));
    static std::vector<ShowTime> atTheStart = {0};
    ASSERT_TRUE(PlayInChild({&atTheStart, 0}, OneKey()));
  }
  static std::vector<ShowTime>& HundredThousand() {
    static std::vector<ShowTime> times;
    return times;
  }
  static Report& Quiet() {
    static Report report;
    return report;
  }
  static Report& OneKey() {
    static Report report;
    return report;
  }

  // Every scene played, in the show's order; the scenes that test no key as long as without
  // keys; the title as with one key at the start, which it tests at every frame and never takes;
  // the ripple scene over at its first frame and the erosion at its earliest end.
  static void ExpectTheShowAsWithAKeyHeld(const Report& flood) {
    ASSERT_EQ(flood.scenes, SceneCount);
    for (int s = 0; s < SceneCount; ++s) {
      EXPECT_STREQ(flood.names[s], Quiet().names[s]);
      const std::string name = flood.names[s];
      if (name == "PlayTitleScene") {
        EXPECT_EQ(flood.length(s), OneKey().length(s));
      } else if (name == "PlayRippleScene") {
        EXPECT_EQ(flood.length(s), 1);
      } else if (name == "PlayErosionScene") {
        EXPECT_EQ(flood.length(s), 351);
      } else {
        EXPECT_EQ(flood.length(s), Quiet().length(s)) << name;
      }
      EXPECT_GE(flood.length(s), 1) << name;
    }
    // The queue is full, and never more than full.
    EXPECT_EQ(flood.mostWaiting, 16);
    EXPECT_EQ(flood.leftWaiting, 16);
    // Peaks of the same show differ by some pages from run to run.
    EXPECT_LT(flood.maxAnonKb - Quiet().maxAnonKb, 256)
        << flood.maxAnonKb << " KiB against " << Quiet().maxAnonKb << " KiB without keys";
  }
};

TEST_F(KeyFloodTest, WithoutKeysNothingWaits) {
  EXPECT_EQ(Quiet().scenes, SceneCount);
  EXPECT_EQ(Quiet().mostWaiting, 0);
  EXPECT_EQ(Quiet().leftWaiting, 0);
  // A key at the very start is taken by the flush at the start of the ripple scene.
  EXPECT_EQ(OneKey().leftWaiting, 0);
}

TEST_F(KeyFloodTest, AHundredThousandScriptedPresses) {
  Report flood;
  ASSERT_TRUE(PlayInChild({&HundredThousand(), 0}, flood));
  ExpectTheShowAsWithAKeyHeld(flood);
}

TEST_F(KeyFloodTest, AHeldKeyPressingAtEveryRefresh) {
  Report flood;
  ASSERT_TRUE(PlayInChild({nullptr, 1000}, flood));
  ExpectTheShowAsWithAKeyHeld(flood);
}

}  // namespace
