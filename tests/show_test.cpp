// The whole show, played headless by the real program: every scene runs, keys shorten only the
// title, ripple and erosion scenes, and nothing a key script does skips a scene. In the
// sanitizer build these runs are where memory and undefined-behaviour faults would show.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program.h"

namespace {

struct SceneSpan {
  long long first;
  long long last;
  long long length() const { return last - first + 1; }
};

std::map<std::string, SceneSpan> ReadScenes(const std::string& path) {
  std::map<std::string, SceneSpan> scenes;
  std::istringstream lines(ReadWhole(path));
  std::string name;
  SceneSpan span{};
  while (lines >> name >> span.first >> span.last) scenes[name] = span;
  return scenes;
}

// A press every 30 ms from the start to well past the end of the show: a key held down.
std::string HeldKey() {
  std::string times;
  for (int ms = 0; ms <= 60000; ms += 30) {
    char time[16];
    std::snprintf(time, sizeof time, "%s%d.%03d", ms == 0 ? "" : ",", ms / 1000, ms % 1000);
    times += time;
  }
  return times;
}

struct ShowCase {
  const char* name;
  const char* seed;
  std::string keys;
  // Refreshes of the scenes whose length keys may change; -1 where it depends on the seed.
  long long title, ripple, erosion;
};

const ShowCase Cases[] = {
    {"NoKeys", "3", "", -1, 251, 441},
    {"NoKeysOtherSeed", "11", "", -1, 251, 441},
    {"KeysInEveryShortenedScene", "7", "2,16.5,21,28", 518, 78, 351},
    {"KeyHeldThroughTheShow", "5", HeldKey(), -1, 1, 351},
    {"NoKeysThirdSeed", "23", "", -1, 251, 441},
    {"KeyInTheTitleOnly", "13", "1", -1, 251, 441},
    // After the last flush, in the wipe transitions and the finale, keys change nothing.
    {"KeysAfterTheLastFlush", "17", "30,33,37", -1, 251, 441},
};

void PrintTo(const ShowCase& run, std::ostream* out) {
  *out << run.name;
}

class Show : public testing::TestWithParam<ShowCase> {};

TEST_P(Show, PlaysEveryScene) {
  const ShowCase& run = GetParam();
  TemporaryFolder folder;
  std::vector<std::string> arguments = {
      "--headless",          "--seed",   run.seed,         "--hashes",
      folder / "hashes.tsv", "--frames", folder / "frames"};
  if (!run.keys.empty()) {
    arguments.push_back("--keys");
    arguments.push_back(run.keys);
  }
  const ProgramRun result = RunProgram(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const std::map<std::string, SceneSpan> scenes = ReadScenes(folder / "frames/scenes.tsv");
  ASSERT_EQ(scenes.size(), 9u);
  // Fixed lengths, whatever the keys: the scenes no key can shorten.
  EXPECT_EQ(scenes.at("PlayPictureReveal").length(), 32);
  EXPECT_EQ(scenes.at("PlayPictureFadeIn").length(), 65);
  EXPECT_EQ(scenes.at("PlayCurtainScene").length(), 201);
  EXPECT_EQ(scenes.at("PlayWipeTransitions").length(), 151);
  EXPECT_EQ(scenes.at("PlayFinale").length(), 476);
  if (run.title >= 0) {
    EXPECT_EQ(scenes.at("PlayTitleScene").length(), run.title);
  }
  EXPECT_GE(scenes.at("PlayTitleScene").length(), 501);  // t from -249 - R at the least to 251
  EXPECT_EQ(scenes.at("PlayRippleScene").length(), run.ripple);
  EXPECT_EQ(scenes.at("PlayErosionScene").length(), run.erosion);
}

INSTANTIATE_TEST_SUITE_P(Headless, Show, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
