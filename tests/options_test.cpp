// The command line: what each option takes, and how a bad option or an output that cannot be
// written stops the program before anything starts, with exit code 2: one line naming it, and
// for a bad option the usage after it.
#include "app/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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
  EXPECT_EQ(o.window.scale, 16);
  EXPECT_TRUE(o.window.fullscreen);
}

TEST(ParseOptionsTest, DefaultsWithoutArguments) {
  const ParsedOptions parsed = ParseOptions({});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_FALSE(parsed.options.seed.has_value());
  EXPECT_TRUE(parsed.options.keys.empty());
  EXPECT_EQ(parsed.options.heap, 640u * 1024u);
  EXPECT_EQ(parsed.options.window.scale, 3);
  EXPECT_FALSE(parsed.options.recordFilter.has_value());
}

// Every kind of value after an equals sign too; a value is taken whatever it looks like; and an
// option that needs another may come before it.
TEST(ParseOptionsTest, EqualsSignsAndOrder) {
  const ParsedOptions parsed =
      ParseOptions({"--record-size=640x480", "--seed=2", "--keys", "3", "--filter", "smooth",
                    "--scale=2", "--heap=4096", "--hashes", "--frames", "--record=show.gif",
                    "--stats", "--record-filter=integer"});
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_EQ(o.seed, 2u);
  EXPECT_EQ(o.keys, (std::vector<ShowTime>{3 * Second}));
  EXPECT_EQ(o.window.filter, ScaleFilter::Smooth);
  EXPECT_EQ(o.window.scale, 2);
  EXPECT_TRUE(o.window.stats);
  EXPECT_FALSE(o.window.fullscreen);
  EXPECT_EQ(o.heap, 4096u);
  EXPECT_EQ(o.hashes, "--frames");
  EXPECT_EQ(o.frames, "");
  EXPECT_EQ(o.record, "show.gif");
  EXPECT_EQ(o.recordWidth, 640);
  EXPECT_EQ(o.recordHeight, 480);
  EXPECT_EQ(o.recordFilter, ScaleFilter::Integer);
  EXPECT_EQ(ParseOptions({"--dump-art=--seed=3"}).options.dumpArt, "--seed=3");
}

// --loop takes the next argument only when it is a whole number; the screen saver's window by
// its id in decimal or hexadecimal.
TEST(ParseOptionsTest, LoopAndTheScreenSaversWindow) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::uint64_t> loop;
    unsigned long windowId;
    bool root;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, 0, false},
      {{"--loop"}, 0, 0, false},
      {{"--loop", "5"}, 5, 0, false},
      {{"--loop=18446744073709551615"}, UINT64_MAX, 0, false},
      {{"--loop", "--headless"}, 0, 0, false},
      {{"--loop", "--seed", "3"}, 0, 0, false},
      {{"-window-id", "0x1e00004"}, std::nullopt, 0x1e00004, false},
      {{"-window-id", "4294967295"}, std::nullopt, 0xFFFFFFFF, false},
      {{"-root", "--loop", "2"}, 2, 0, true},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    ASSERT_EQ(parsed.error, "") << c.arguments.size();
    EXPECT_EQ(parsed.options.loop, c.loop);
    EXPECT_EQ(parsed.options.window.windowId, c.windowId);
    EXPECT_EQ(parsed.options.window.rootWindow, c.root);
  }
  EXPECT_TRUE(ParseOptions({"--loop", "--headless"}).options.headless);
}

// --fullscreen alone is the desktop's; it takes the next argument only when that names a kind.
TEST(ParseOptionsTest, FullScreenOnTheDesktopOrExclusive) {
  const struct {
    std::vector<std::string> arguments;
    bool fullscreen;
    bool exclusive;
  } cases[] = {
      {{}, false, false},
      {{"--fullscreen"}, true, false},
      {{"--fullscreen", "desktop"}, true, false},
      {{"--fullscreen=exclusive"}, true, true},
      {{"--fullscreen", "exclusive", "--stats"}, true, true},
      {{"--fullscreen", "--pace", "display"}, true, false},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    ASSERT_EQ(parsed.error, "") << c.arguments.size();
    EXPECT_EQ(parsed.options.window.fullscreen, c.fullscreen) << c.arguments.size();
    EXPECT_EQ(parsed.options.window.exclusive, c.exclusive) << c.arguments.size();
  }
}

std::string Label(const OptionEntry& option) {
  std::string label(option.name);
  if (!option.placeholder.empty()) label += " " + std::string(option.placeholder);
  return label;
}

// The text with each run of spaces and newlines as one space, and none in front.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (const char c : text) {
    const char shown = c == '\n' ? ' ' : c;
    if (shown != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += shown;
  }
  return squeezed;
}

// The tag after each .TP of the manual's OPTIONS section, outside its nested lists (.RS to .RE):
// ".B \-\-stats" or ".BI \-\-seed " N"", as "--stats" and "--seed N".
std::vector<std::string> ManualOptions() {
  std::ifstream page(std::string(BOWALURET_SOURCE_DIR) + "/docs/bowaluret.6");
  std::vector<std::string> options;
  bool inOptions = false;
  bool tag = false;
  int depth = 0;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line == ".RS") ++depth;
    if (line == ".RE") --depth;
    if (tag && depth == 0) {
      std::string words = line.substr(line.find(' ') + 1);
      std::erase_if(words, [](char c) { return c == '\\' || c == '"'; });
      const std::string label = Squeezed(words);
      // A placeholder is set in italics.
      EXPECT_EQ(line.rfind(label.find(' ') == std::string::npos ? ".B " : ".BI ", 0), 0u) << line;
      options.push_back(label);
    }
    tag = line == ".TP";
  }
  return options;
}

TEST(OptionTableTest, TheManualListsEveryOptionWithItsPlaceholder) {
  std::vector<std::string> table;
  for (const OptionEntry& option : ListOptions()) table.push_back(Label(option));
  EXPECT_EQ(ManualOptions(), table);
}

TEST(OptionTableTest, UsageAndHelpListEveryOptionWithin80Columns) {
  const std::string help = Squeezed(Help);
  for (const OptionEntry& option : ListOptions()) {
    const std::string label = Label(option);
    EXPECT_NE(std::string(Usage).find("[" + label + "]"), std::string::npos) << label;
    EXPECT_NE(help.find(" " + label + " " + std::string(option.help) + " "), std::string::npos)
        << label;
  }
  for (const char* text : {Usage, Help}) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

struct BadCommandLine {
  std::vector<std::string> arguments;
  std::string named;  // the option or value the error line must name
};

const BadCommandLine BadCommandLines[] = {
    {{"--bogus"}, "--bogus"},
    {{"-x"}, "-x"},  // -h and -V are the short forms of --help and --version; no others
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
    // Names that are no option, and flags given a value.
    {{""}, "unknown option"},
    {{"-"}, "-"},
    {{"--"}, "--"},
    {{"--HEADLESS"}, "--HEADLESS"},
    {{"--head"}, "--head"},
    {{"--bogus\nline"}, "--bogus\\nline"},  // a newline in an argument stays on the one line
    {{"--bogus\x1b[2J"}, "--bogus\\x1b[2J"},
    {{"--fullscreen=1"}, "--fullscreen"},
    {{"--fullscreen="}, "--fullscreen"},
    {{"--fullscreen=Exclusive"}, "Exclusive"},
    {{"--fullscreen", "full"}, "unknown option full"},  // no kind: the next argument, no option
    {{"--help=me"}, "--help"},
    // Numbers that are not whole, not decimal, negative, or out of range.
    {{"--seed", " 1"}, " 1"},
    {{"--seed", "0x10"}, "0x10"},
    {{"--seed", "1e3"}, "1e3"},
    {{"--seed", "99999999999999999999999"}, "99999999999999999999999"},
    {{"--seed", ""}, "--seed"},
    {{"--scale", "-1"}, "-1"},
    {{"--scale", "99999999999999999999"}, "99999999999999999999"},
    {{"--heap", "000"}, "--heap"},
    {{"--heap", "1e6"}, "1e6"},
    {{"--heap", "640K"}, "640K"},
    // Key times that are not increasing decimal seconds of at most nine decimals.
    {{"--keys", "1..2"}, "1..2"},
    {{"--keys", "1.2.3"}, "1.2.3"},
    {{"--keys", "a,1"}, "a,1"},
    {{"--keys", "1,a"}, "1,a"},
    {{"--keys", ",1"}, ",1"},
    {{"--keys", "1,-2"}, "1,-2"},
    {{"--keys", "+1"}, "+1"},
    {{"--keys", " 1"}, " 1"},
    {{"--keys", "1;2"}, "1;2"},
    {{"--keys", "1.0000000001"}, "1.0000000001"},
    {{"--keys", "1,0.999999999"}, "1,0.999999999"},
    {{"--keys", "100001"}, "100001"},
    // An option given twice, whichever way: the program does not pick one of the values.
    {{"--record", "a.mp4", "--record", "b.mp4"}, "--record is given twice"},
    {{"--seed=1", "--seed", "2"}, "--seed is given twice"},
    {{"--keys=1,2", "--keys", "3"}, "--keys is given twice"},
    {{"--stats", "--stats"}, "--stats is given twice"},
    {{"--filter=nearest", "--filter", "nearest"}, "--filter is given twice"},
    {{"--fullscreen", "--fullscreen=exclusive"}, "--fullscreen is given twice"},
    {{"--loop", "2", "--loop"}, "--loop is given twice"},
    // Outputs without a name.
    {{"--hashes"}, "--hashes"},
    {{"--record"}, "--record"},
    {{"--dump-art"}, "--dump-art"},
    {{"--record-size"}, "--record-size"},
    {{"--filter"}, "--filter"},
    {{"--hashes="}, "--hashes"},
    {{"--record="}, "--record"},
    {{"--dump-art="}, "--dump-art"},
    // A loop of no rounds, a window without a good id, a loop with what takes one run.
    {{"--loop", "0"}, "0"},
    {{"--loop="}, "--loop"},
    {{"--loop=x"}, "x"},
    {{"--loop", "x"}, "x"},  // not a number of rounds: the next argument, no option
    {{"--loop", "-1"}, "-1"},
    {{"-window-id"}, "-window-id"},
    {{"-window-id", "0"}, "0"},
    {{"-window-id", "0x"}, "0x"},
    {{"-window-id", "0x100000000"}, "0x100000000"},
    {{"-window-id", "4294967296"}, "4294967296"},
    {{"-window-id", "0x1g"}, "0x1g"},
    {{"-root=1"}, "-root=1"},
    {{"--loop", "--record", "out.mp4"}, "--loop"},
    {{"--record", "show.mp4", "--loop", "3"}, "--loop"},
    {{"--loop=2", "--record", "show.mp4"}, "--loop"},
    {{"--still", "title", "s.png", "--loop"}, "--loop"},
    {{"--loop", "--to", "12"}, "--loop"},
    {{"-root", "--record", "show.mp4"}, "-root"},
    {{"-window-id", "7", "--still", "title", "s.png"}, "-window-id"},
    // A recording's look without a recording, or of no filter.
    {{"--record-filter", "crt"}, "--record-filter needs --record"},
    {{"--record", "a.mp4", "--record-filter", "vga"}, "bad value for --record-filter: 'vga'"},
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

// The program's report of an output it cannot write: "bowaluret: ..." naming it, one line alone.
void ExpectFileProblem(const ProgramRun& run, const std::string& named, const std::string& what) {
  EXPECT_EQ(run.exitCode, 2) << what;
  EXPECT_EQ(run.out, "") << what;
  EXPECT_EQ(run.err.rfind("bowaluret: ", 0), 0u) << what << ": " << run.err;
  EXPECT_NE(run.err.find(named), std::string::npos) << what << ": " << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
}

// The cases above come after --frames and --hashes here, so none of them gives those again.
TEST(CommandLineTest, ABadOptionStopsTheProgramBeforeItWritesAnything) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  const std::string hashes = folder / "hashes.tsv";
  std::ofstream(hashes) << "keep me";
  for (const BadCommandLine& c : BadCommandLines) {
    std::vector<std::string> arguments = {"--headless", "--frames", frames, "--hashes", hashes};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ExpectUsageError(RunProgram(arguments), c.named, c.arguments[0]);
    EXPECT_EQ(Listing(folder.path()), (std::vector<std::string>{"hashes.tsv"})) << c.arguments[0];
  }
  EXPECT_EQ(ReadWhole(hashes), "keep me");
}

// Options that cannot go together, refused before anything is written: the screen saver's window
// headless, which would draw nowhere for ever, and the art dump beside an output of the show,
// which it would leave unwritten.
TEST(CommandLineTest, OptionsThatCannotGoTogetherAreRefused) {
  const TemporaryFolder folder;
  const std::string art = folder / "art";
  const std::string shown = ", and --headless shows none";
  const std::string alone = "--dump-art writes only the art, and ";
  const BadCommandLine cases[] = {
      {{"--headless", "-root"}, "-root draws into a window" + shown},
      {{"-root", "--headless", "--seed", "3"}, "-root draws into a window" + shown},
      {{"--headless", "-window-id", "7"}, "-window-id draws into a window" + shown},
      {{"--dump-art", art, "--hashes", folder / "hashes.tsv"}, alone + "--hashes writes the show"},
      {{"--frames", folder / "frames", "--dump-art", art}, alone + "--frames writes the show"},
      {{"--dump-art", art, "--record", folder / "show.mp4"}, alone + "--record writes the show"},
      {{"--dump-art", art, "--still", "r5", folder / "s.png"}, alone + "--still writes the show"},
  };
  for (const BadCommandLine& c : cases) {
    const std::string what = c.arguments[0] + " " + c.arguments[1];
    const ParsedOptions parsed = ParseOptions(c.arguments);
    // Taken, the screen saver's cases would run for ever.
    if (parsed.error.find(c.named) == std::string::npos) {
      ADD_FAILURE() << what << ": '" << parsed.error << "'";
      continue;
    }
    ExpectUsageError(RunProgram(c.arguments), c.named, what);
    EXPECT_TRUE(Listing(folder.path()).empty()) << what;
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
    ExpectFileProblem(RunProgram({"--headless", "--frames", frames}), frames, frames);
  }
  EXPECT_EQ(ReadWhole(file), "keep me");
  EXPECT_FALSE(Exists(folder / "missing"));
  EXPECT_EQ(Listing(folder / "listed"), (std::vector<std::string>{"scenes.tsv"}));
}

TEST(CommandLineTest, OutputsInAReadOnlyFolderAreRefused) {
  const TemporaryFolder folder;
  const std::string readOnly = folder / "read-only";
  mkdir(readOnly.c_str(), 0555);
  chmod(readOnly.c_str(), 0555);
  const std::pair<const char*, std::string> cases[] = {
      {"--frames", readOnly},
      {"--frames", readOnly + "/frames"},
      {"--hashes", readOnly + "/hashes.tsv"},
      {"--dump-art", readOnly},
      {"--dump-art", readOnly + "/art"},
      {"--record", readOnly + "/show.mp4"},
  };
  for (const auto& [option, path] : cases) {
    const ProgramRun run = RunProgram({"--headless", option, path}, {.unprivileged = true});
    if (run.exitCode == NotStarted) GTEST_SKIP() << "the program cannot be run as user nobody";
    ExpectFileProblem(run, path, std::string(option) + " " + path);
  }
  EXPECT_TRUE(Listing(readOnly).empty());
}

// A letter for each kind of entry: d directory, f file, p FIFO, c device.
char Kind(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  if (type == file_type::directory) return 'd';
  if (type == file_type::regular) return 'f';
  if (type == file_type::fifo) return 'p';
  if (type == file_type::character) return 'c';
  return '?';
}

// What stands in the folder and below it, each entry with its kind.
std::vector<std::string> Contents(const std::string& folder) {
  std::vector<std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    contents.push_back(std::string(1, Kind(entry.symlink_status().type())) + " " +
                       entry.path().string());
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

// A finished output takes its name by a rename, which would put a file in place of a directory,
// a FIFO or a device (a copy of /dev/null or /dev/full made here, so that a fault would replace
// that copy and not the machine's own). So each of them is refused, as is a folder that is not
// there, before the show starts, and nothing is written.
TEST(CommandLineTest, OutputsThatCannotTakeAFileAreRefused) {
  const TemporaryFolder folder;
  mkdir((folder / "folder").c_str(), 0755);
  std::ofstream(folder / "file") << "keep me";
  for (const char* name : {"fifo", "fifo.mp4", "art-with-a-fifo"}) {
    if (std::string(name).rfind("art", 0) == 0) {
      mkdir((folder / name).c_str(), 0755);
      ASSERT_EQ(mkfifo((folder / name + "/sprites.png").c_str(), 0644), 0);
    } else {
      ASSERT_EQ(mkfifo((folder / name).c_str(), 0644), 0);
    }
  }
  mkdir((folder / "art-with-a-directory").c_str(), 0755);
  mkdir((folder / "art-with-a-directory/picture.png").c_str(), 0755);
  const bool devices = mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       mknod((folder / "null.mp4").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       mknod((folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 &&
                       mknod((folder / "full.gif").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  struct Case {
    const char* option;
    std::string path;
    std::string named;
    bool device;
  };
  const Case cases[] = {
      {"--hashes", folder / "folder", "is a directory", false},
      {"--hashes", folder / "missing/hashes.tsv", "No such file or directory", false},
      {"--hashes", folder / "fifo", "not a regular file", false},
      {"--hashes", folder / "null", "not a regular file", true},
      {"--hashes", folder / "full", "not a regular file", true},
      {"--frames", folder / "fifo", "not a directory", false},
      {"--frames", folder / "null", "not a directory", true},
      {"--dump-art", folder / "file", "not a directory", false},
      {"--dump-art", folder / "fifo", "not a directory", false},
      {"--dump-art", folder / "null", "not a directory", true},
      {"--dump-art", folder / "missing/art", "No such file or directory", false},
      {"--dump-art", folder / "art-with-a-directory", "picture.png: it is a directory", false},
      {"--dump-art", folder / "art-with-a-fifo", "sprites.png: it is not a regular file", false},
      {"--record", folder / "fifo.mp4", "fifo.mp4", false},
      {"--record", folder / "null.mp4", "null.mp4", true},
      {"--record", folder / "full.gif", "full.gif", true},
  };
  const std::vector<std::string> before = Contents(folder.path());
  for (const Case& c : cases) {
    if (c.device && !devices) continue;
    const std::string what = std::string(c.option) + " " + c.path;
    ExpectFileProblem(RunProgram({"--headless", c.option, c.path}), c.named, what);
    EXPECT_EQ(Contents(folder.path()), before) << what;
  }
  EXPECT_EQ(ReadWhole(folder / "file"), "keep me");
  if (!devices) GTEST_SKIP() << "no device nodes can be made here (needs root)";
}

// An output that is there already is replaced whole by a new file, never written over in place:
// a second name for the old file still shows the old content.
TEST(CommandLineTest, AnOutputThatIsThereIsReplacedWhole) {
  const TemporaryFolder folder;
  const std::string hashes = folder / "hashes.tsv";
  const std::string frames = folder / "frames";
  mkdir(frames.c_str(), 0755);
  const std::string old(100000, 'x');
  for (const std::string& path : {hashes, frames + "/scenes.tsv", frames + "/000001.png"}) {
    std::ofstream(path) << old;
    ASSERT_EQ(link(path.c_str(), (path + ".old").c_str()), 0);
  }
  const ProgramRun run =
      RunProgram({"--headless", "--seed", "1", "--hashes", hashes, "--frames", frames});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& path : {hashes, frames + "/scenes.tsv", frames + "/000001.png"}) {
    EXPECT_EQ(ReadWhole(path + ".old"), old) << path;
    const std::string now = ReadWhole(path);
    EXPECT_NE(now.find_first_not_of('x'), std::string::npos) << path;
  }
  EXPECT_EQ(ReadWhole(hashes).rfind("1\t", 0), 0u);
  EXPECT_EQ(ReadWhole(frames + "/000001.png").substr(1, 3), "PNG");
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
  // The short forms say the same.
  EXPECT_EQ(RunProgram({"-h"}).out, help.out);
  EXPECT_EQ(RunProgram({"-V"}).out, version.out);
}

}  // namespace
