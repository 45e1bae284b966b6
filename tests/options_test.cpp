// The command line: what each option takes, and how a bad option or an output that cannot be
// written stops the program before anything starts: one line naming it, the usage, exit code 2.
#include "frame/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "program.h"

namespace {

constexpr ShowTime Second = TimeUnitsPerSecond;

bool Exists(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0;
}

TEST(ParseOptionsTest, ReadsEveryOption) {
  const ParsedOptions parsed = ParseOptions({"--headless", "--seed", "18446744073709551615",
                                             "--keys", "0,1.5,1.5,20.000000008", "--frames=out",
                                             "--heap", "1073741824", "--scale=16", "--fullscreen"});
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.seed, 18446744073709551615ULL);
  EXPECT_EQ(o.keys, (std::vector<ShowTime>{0, Second * 3 / 2, Second * 3 / 2, 20 * Second + 1}));
  EXPECT_EQ(o.frames, "out");
  EXPECT_EQ(o.heap, 1073741824u);
  EXPECT_EQ(o.scale, 16);
  EXPECT_TRUE(o.fullscreen);
}

TEST(ParseOptionsTest, DefaultsWithoutArguments) {
  const ParsedOptions parsed = ParseOptions({});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_FALSE(parsed.options.seed.has_value());
  EXPECT_TRUE(parsed.options.keys.empty());
  EXPECT_EQ(parsed.options.heap, 640u * 1024u);
  EXPECT_EQ(parsed.options.scale, 3);
}

struct BadCommandLine {
  std::vector<std::string> arguments;
  std::string named;  // the option or value the error line must name
};

const BadCommandLine BadCommandLines[] = {
    {{"--bogus"}, "--bogus"},
    {{"-h"}, "-h"},
    {{"stray"}, "stray"},
    {{"--headless=yes"}, "--headless"},
    {{"--seed", "seven"}, "seven"},
    {{"--seed", "-1"}, "-1"},
    {{"--seed", "+1"}, "+1"},
    {{"--seed", "18446744073709551616"}, "18446744073709551616"},
    {{"--seed="}, "--seed"},
    {{"--scale", "0"}, "0"},
    {{"--scale", "17"}, "17"},
    {{"--scale", "2.5"}, "2.5"},
    {{"--heap", "0"}, "--heap"},
    {{"--heap", "-5"}, "-5"},
    {{"--heap", "1073741825"}, "1073741825"},
    {{"--heap", "99999999999999999999999"}, "99999999999999999999999"},
    {{"--keys", "2,1"}, "2,1"},
    {{"--keys", "1,,2"}, "1,,2"},
    {{"--keys", "1,"}, "1,"},
    {{"--keys", "x"}, "x"},
    {{"--keys", "1.5e3"}, "1.5e3"},
    {{"--keys", "-1"}, "-1"},
    {{"--keys", ".5"}, ".5"},
    {{"--keys", "1."}, "1."},
    {{"--keys", "0.0000000001"}, "0.0000000001"},
    {{"--keys", ""}, "--keys"},
    {{"--frames", ""}, "--frames"},
    {{"--seed"}, "--seed"},
    {{"--keys"}, "--keys"},
    {{"--heap"}, "--heap"},
    {{"--scale"}, "--scale"},
    {{"--frames"}, "--frames"},
};

TEST(ParseOptionsTest, NamesWhatIsWrong) {
  for (const BadCommandLine& c : BadCommandLines) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    EXPECT_NE(parsed.error.find(c.named), std::string::npos)
        << c.arguments[0] << ": '" << parsed.error << "'";
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// The program's own report: "bowaluret: ..." naming the culprit, then the usage.
void ExpectUsageError(const ProgramRun& run, const std::string& named, const std::string& what) {
  EXPECT_EQ(run.exitCode, 2) << what;
  EXPECT_EQ(run.out, "") << what;
  const std::size_t lineEnd = run.err.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << what;
  const std::string line = run.err.substr(0, lineEnd);
  EXPECT_EQ(line.rfind("bowaluret: ", 0), 0u) << what << ": " << line;
  EXPECT_NE(line.find(named), std::string::npos) << what << ": " << line;
  EXPECT_EQ(run.err.substr(lineEnd + 1), Usage) << what;
}

TEST(CommandLineTest, ABadOptionStopsTheProgramBeforeItWritesAnything) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  for (const BadCommandLine& c : BadCommandLines) {
    std::vector<std::string> arguments = {"--headless", "--frames", frames};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ExpectUsageError(RunProgram(arguments), c.named, c.arguments[0]);
    EXPECT_FALSE(Exists(frames)) << c.arguments[0];
  }
}

TEST(CommandLineTest, FramesIntoAFileOrAMissingFolderAreRefused) {
  const TemporaryFolder folder;
  const std::string file = folder / "file";
  std::ofstream(file) << "keep me";
  mkdir((folder / "listed").c_str(), 0755);
  mkdir((folder / "listed/scenes.tsv").c_str(), 0755);  // the scene list cannot be written
  const std::string cases[] = {file, file + "/frames", folder / "missing/frames",
                               folder / "listed"};
  for (const std::string& frames : cases) {
    ExpectUsageError(RunProgram({"--headless", "--frames", frames}), frames, frames);
  }
  EXPECT_EQ(ReadWhole(file), "keep me");
  EXPECT_FALSE(Exists(folder / "missing"));
  EXPECT_FALSE(Exists(folder / "listed/scenes.tsv.part"));
}

TEST(CommandLineTest, FramesInAReadOnlyFolderAreRefused) {
  const TemporaryFolder folder;
  const std::string readOnly = folder / "read-only";
  mkdir(readOnly.c_str(), 0555);
  chmod(readOnly.c_str(), 0555);
  for (const std::string& frames : {readOnly, readOnly + "/frames"}) {
    const ProgramRun run = RunProgram({"--headless", "--frames", frames}, true);
    if (run.exitCode == NotStarted) GTEST_SKIP() << "the program cannot be run as user nobody";
    ExpectUsageError(run, frames, frames);
  }
  EXPECT_FALSE(Exists(readOnly + "/frames"));
  EXPECT_FALSE(Exists(readOnly + "/scenes.tsv"));
}

TEST(CommandLineTest, AWritableFolderIsMadeAndGetsTheSceneList) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  const ProgramRun run = RunProgram({"--headless", "--seed", "1", "--frames", frames});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Exists(frames + "/scenes.tsv"));
}

TEST(CommandLineTest, HelpAndVersionGoToStandardOutput) {
  const ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out, std::string(Help) + Usage);
  const ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("bowaluret ", 0), 0u);
}

}  // namespace
