// The line after an animation too large to post: which files get it, and the part it suggests.
#include "output/sharing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program.h"

namespace {

const std::vector<std::string> Show = {"title",   "reveal",  "slide", "fade",  "ripple",
                                       "curtain", "erosion", "wipes", "finale"};

struct LineCase {
  const char* path;
  std::uintmax_t bytes;
  std::vector<std::string> whole;
  const char* said;  // what the line ends with; empty for no line
};

TEST(SharingTest, SuggestsTheLargestSceneThatFits) {
  const char* shorter = "a shorter --from/--to range or a smaller --record-size makes less";
  const LineCase cases[] = {
      {"show.gif", LargestShared, Show, ""},
      {"show.mp4", 42916363, Show, ""},
      {"show.mkv", 301000000, Show, ""},
      {"show", 42916363, Show, ""},
      // The default GIF and WebP: of the scenes that fit, the erosion is the largest.
      {"show.gif", 42916363, Show, "--from erosion --to erosion makes about 6.5 MB"},
      {"show.webp", 32861062, Show, "--from erosion --to erosion makes about 3.6 MB"},
      {"SHOW.GIF", LargestShared + 1, Show, "--from title --to title makes about 8.5 MB"},
      // At 1280 × 960 the erosion would be 16.5 MB: the ripple fits.
      {"show.gif", 109236716, Show, "--from ripple --to ripple makes about 9.7 MB"},
      // From the title to r700: the part of the slide is not a scene to suggest.
      {"part.gif", 25700000, {"title", "reveal"}, "--from reveal --to reveal makes about 0.4 MB"},
      {"title.webp", 20997878, {"title"}, shorter},
      {"part.gif", 20000000, {}, shorter},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bytes));
    const std::string line = SharingLine(c.path, c.bytes, c.whole);
    const std::string said = c.said;
    if (said.empty()) {
      EXPECT_EQ(line, "");
      continue;
    }
    EXPECT_EQ(line.find("more than many sites take for an animation (10 to 15 MB); "),
              line.find(" MB, ") + 5)
        << line;
    ASSERT_GE(line.size(), said.size()) << line;
    EXPECT_EQ(line.substr(line.size() - said.size()), said);
  }
}

// The whole show at 320 × 240 is 17 MB: the run ends with the line, which finds that the title
// alone fits; a scene alone at the default size is small and ends without.
TEST(SharingTest, ALargeRecordingEndsWithTheLine) {
  const TemporaryFolder folder;
  const ProgramRun show = RunProgram(
      {"--headless", "--seed", "7", "--record", folder / "show.gif", "--record-size", "320x240"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.err.find("bowaluret: the recording is 17."), std::string::npos) << show.err;
  EXPECT_NE(show.err.find("; --from title --to title makes about 9.7 MB\n"), std::string::npos)
      << show.err;
  const ProgramRun ripple =
      RunProgram({"--headless", "--seed", "7", "--record", folder / "ripple.gif", "--from",
                  "ripple", "--to", "ripple"});
  ASSERT_EQ(ripple.exitCode, 0) << ripple.err;
  EXPECT_EQ(ripple.err, "");
}

}  // namespace
