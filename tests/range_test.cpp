// Parts of the show on the command line: --from and --to give exactly the refreshes of a whole
// run's range, under the show's own numbers; --still one refresh as a screenshot; a bad point is a
// usage error that writes nothing.
#include "app/range.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "display/setup.h"
#include "hosts/headless_host.h"
#include "program.h"
#include "show/show.h"
#include "tests/png.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The golden run of seed 7 without keys, and its scenes from a run in this process.
const std::vector<std::string>& Golden() {
  static const std::vector<std::string> lines =
      Lines(std::string(BOWALURET_SOURCE_DIR) + "/tests/golden/quiet.tsv");
  return lines;
}

const ShowOutline& QuietOutline() {
  static const ShowOutline outline = [] {
    auto host = MakeHeadlessHost();
    ShowSetup setup;
    setup.host = host.get();
    setup.seed = 7;
    ShowOutline made;
    RunShow(setup, [&made](const SceneRun& scene) { made.scenes.push_back(scene); });
    made.refreshes = RefreshCount();
    return made;
  }();
  return outline;
}

const SceneRun& Scene(const std::string& name) {
  for (const SceneRun& scene : QuietOutline().scenes) {
    if (scene.name == name) return scene;
  }
  static const SceneRun none{"", 0, 0};
  return none;
}

std::vector<std::string> GoldenBetween(std::int64_t first, std::int64_t last) {
  return {Golden().begin() + (first - 1), Golden().begin() + last};
}

struct RangeCase {
  const char* name;
  std::vector<std::string> range;  // the options that give it
  std::int64_t first;
  std::int64_t last;
};

TEST(RangeTest, FromAndToGiveExactlyTheRefreshesOfAWholeRun) {
  ASSERT_EQ(QuietOutline().refreshes, static_cast<std::int64_t>(Golden().size()));
  const SceneRun& ripple = Scene("PlayRippleScene");
  const SceneRun& finale = Scene("PlayFinale");
  const RangeCase cases[] = {
      {"refreshes", {"--from", "r1200", "--to", "r1300"}, 1200, 1300},
      {"one refresh", {"--from", "r7", "--to", "r7"}, 7, 7},
      {"a scene by its short name",
       {"--from", "ripple", "--to", "ripple"},
       ripple.first,
       ripple.last},
      {"a scene by its operation",
       {"--from", "PlayRippleScene", "--to", "ripple"},
       ripple.first,
       ripple.last},
      // 12.5 s is 876.07 periods: refresh 876 is on the screen then.
      {"seconds", {"--from", "12.5", "--to", "13"}, 876, 911},
      {"from a point to the end", {"--from", "finale"}, finale.first, finale.last},
      {"from the start to a point", {"--to", "r40"}, 1, 40},
      {"the very start", {"--from", "0", "--to", "0"}, 1, 1},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    std::vector<std::string> arguments = {"--headless", "--seed", "7", "--hashes",
                                          folder / "hashes.tsv"};
    arguments.insert(arguments.end(), c.range.begin(), c.range.end());
    const ProgramRun run = RunProgram(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(folder / "hashes.tsv"), GoldenBetween(c.first, c.last));
  }
}

TEST(RangeTest, FramesKeepTheShowsNumbersAndTheSceneListSaysWhatWasCovered) {
  TemporaryFolder folder;
  const SceneRun& fade = Scene("PlayPictureFadeIn");
  const SceneRun& ripple = Scene("PlayRippleScene");
  const std::string from = "r" + std::to_string(fade.last - 1);
  const std::string to = "r" + std::to_string(ripple.first + 2);
  const ProgramRun run = RunProgram(
      {"--headless", "--seed", "7", "--frames", folder.path(), "--from", from, "--to", to});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> names = Listing(folder.path());
  std::vector<std::string> expected;
  for (std::int64_t k = fade.last - 1; k <= ripple.first + 2; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(k));
    expected.push_back(name);
  }
  expected.push_back("scenes.tsv");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Lines(folder / "scenes.tsv"),
            (std::vector<std::string>{"PlayPictureFadeIn\t" + std::to_string(fade.last - 1) + "\t" +
                                          std::to_string(fade.last),
                                      "PlayRippleScene\t" + std::to_string(ripple.first) + "\t" +
                                          std::to_string(ripple.first + 2)}));
}

TEST(RangeTest, AStillIsThatRefreshAsAScreenshot) {
  TemporaryFolder folder;
  const ProgramRun still =
      RunProgram({"--seed", "7", "--still", "r1200", folder / "still.png", "--filter", "nearest"});
  ASSERT_EQ(still.exitCode, 0) << still.err;
  const ProgramRun frames = RunProgram({"--headless", "--seed", "7", "--frames", folder / "frames",
                                        "--from", "r1200", "--to", "r1200"});
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  const RgbPng shot = ReadRgbPng(folder / "still.png");
  const RgbPng frame = ReadRgbPng(folder / "frames/001200.png");
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  ASSERT_EQ(frame.width, 320);
  // With the nearest filter every pixel of the still is the frame's pixel under it.
  int differ = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::size_t source = ((2 * y + 1) * 200 / 1920) * 320 + (2 * x + 1) * 320 / 2560;
      for (int c = 0; c < 3; ++c) {
        differ += shot.rgb[(y * shot.width + x) * 3 + c] != frame.rgb[source * 3 + c];
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

// A still is taken on the way: the other outputs keep their own range, the whole show or
// --from..--to.
TEST(RangeTest, AStillLeavesTheOtherOutputsTheirRange) {
  const RangeCase cases[] = {
      {"the whole show", {"--still", "r100", "s.png"}, 1, QuietOutline().refreshes},
      {"a range", {"--still", "r2000", "s.png", "--from", "r1990", "--to", "r2100"}, 1990, 2100},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    std::vector<std::string> arguments = {
        "--headless", "--seed",         "7", "--hashes", folder / "hashes.tsv",
        "--frames",   folder / "frames"};
    for (const std::string& option : c.range) {
      arguments.push_back(option == "s.png" ? folder / option : option);
    }
    const ProgramRun run = RunProgram(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(folder / "hashes.tsv"), GoldenBetween(c.first, c.last));
    // The PNG of every refresh and the scene list.
    EXPECT_EQ(Listing(folder / "frames").size(), static_cast<std::size_t>(c.last - c.first + 2));
    EXPECT_TRUE(std::filesystem::exists(folder / "s.png"));
  }
}

// Whether the program, started, has its own handler for `signal` (SigCgt in /proc/PID/status):
// the child runs this test's handlers until it has become the program.
bool Catches(pid_t pid, int signal) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code error;
  if (std::filesystem::read_symlink(process + "/exe", error) !=
      std::filesystem::canonical(BOWALURET_BINARY)) {
    return false;
  }
  std::ifstream status(process + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
  }
  return false;
}

// The points of --from, --to and --still are found in a run of the show ahead of the real one;
// a signal during it ends the program as it ends a headless show: 128 + the signal, nothing said.
TEST(RangeTest, ASignalWhileThePointsAreFoundEndsTheProgram) {
  using namespace std::chrono_literals;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TemporaryFolder folder;
    const StartedProgram started = StartProgram(
        {"--headless", "--seed", "7", "--from", "r2600", "--hashes", folder / "hashes.tsv"});
    // The run ahead is the program's first show, which puts the handlers in place.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!Catches(started.pid, SIGTERM) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100us);
    }
    kill(started.pid, signal);
    const ProgramRun run = FinishProgram(started);
    EXPECT_EQ(run.exitCode, 128 + signal);
    EXPECT_EQ(run.err, "");
  }
}

TEST(RangeTest, ABadPointIsAUsageErrorThatWritesNothing) {
  const std::int64_t end = QuietOutline().refreshes;
  const struct {
    std::vector<std::string> options;
    const char* says;
  } cases[] = {
      {{"--from", "titel"}, "bad value for --from: 'titel'"},
      {{"--from", "r0"}, "bad value for --from: 'r0'"},
      {{"--to", "1000"}, "1000 lies past the show's end (2681 refreshes"},
      {{"--from", "r" + std::to_string(end + 1)}, "lies past the show's end"},
      {{"--from", "r20", "--to", "r10"}, "--to r10 (refresh 10) lies before --from r20"},
      {{"--from", "ripple", "--to", "fade"}, "lies before --from ripple"},
      {{"--still", "r5"}, "option --still needs two values (WHERE FILE)"},
      // A still outside the range of the other outputs would never be taken.
      {{"--still", "r10", "s.png", "--from", "r100"},
       "--still r10 (refresh 10) lies before --from r100 (refresh 100)"},
      {{"--from", "r200", "--still", "r100", "s.png"}, "--still r100 (refresh 100) lies before"},
      {{"--still", "ripple", "s.png", "--to", "fade"}, "--still ripple (refresh "},
      {{"--from", "title", "--to", "r40", "--still", "r41", "s.png"},
       "--still r41 (refresh 41) lies after --to r40 (refresh 40)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    TemporaryFolder folder;
    std::vector<std::string> arguments = {"--headless", "--seed", "7", "--hashes",
                                          folder / "hashes.tsv"};
    for (const std::string& option : c.options) {
      arguments.push_back(option == "s.png" ? folder / option : option);
    }
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: bowaluret"), std::string::npos);
    EXPECT_TRUE(Listing(folder.path()).empty());
  }
}

}  // namespace

// The page moves the chapters after a scene that a press shortened by as much as it was
// shortened: that holds only while every later scene keeps its length wherever it starts.
TEST(RangeTest, APressShortensItsSceneAndTheScenesAfterItKeepTheirLengths) {
  struct PressCase {
    std::size_t scene;  // the title, the ripple or the erosion
    double at;          // the share of the scene's refreshes before the press
  };
  const PressCase cases[] = {{0, 0.05}, {0, 0.93}, {4, 0.04}, {4, 0.8}, {6, 0.3}, {6, 0.9}};
  for (const std::uint64_t seed : {7, 12345}) {
    ShowSetup setup;
    setup.seed = seed;
    const ShowOutline keyless = OutlineShow(setup);
    ASSERT_EQ(keyless.scenes.size(), 9u);
    for (const PressCase& press : cases) {
      const SceneRun& pressed = keyless.scenes[press.scene];
      const auto refresh =
          pressed.first + static_cast<std::int64_t>(press.at * (pressed.last - pressed.first));
      setup.keys = {refresh * RefreshPeriod + RefreshPeriod / 2};
      const ShowOutline keyed = OutlineShow(setup);
      const std::string what =
          "seed " + std::to_string(seed) + ", a press at refresh " + std::to_string(refresh);
      ASSERT_EQ(keyed.scenes.size(), 9u) << what;
      const std::int64_t shift = keyed.scenes[press.scene].last - pressed.last;
      EXPECT_LT(shift, 0) << what << ": the press shortens its scene";
      for (std::size_t i = press.scene + 1; i < 9; ++i) {
        EXPECT_EQ(keyed.scenes[i].first, keyless.scenes[i].first + shift)
            << what << ", scene " << i;
        EXPECT_EQ(keyed.scenes[i].last, keyless.scenes[i].last + shift) << what << ", scene " << i;
      }
      EXPECT_EQ(keyed.refreshes, keyless.refreshes + shift) << what;
    }
  }
}
