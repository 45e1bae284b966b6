// Problem lines: whatever bytes a name holds, what the program says of it is one line that a
// terminal shows as text, with every control character and every byte outside valid UTF-8
// escaped; and the quiet run that only looks ahead says nothing.
#include "display/problem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "program.h"

namespace {

TEST(OneLineTest, EscapesControlsAndWhatIsNotUtf8) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"plain.png", "plain.png"},
      {"a\nb\tc", "a\\nb\\tc"},
      {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      // UTF-8 stays as it is: two, three and four bytes, the last code points of each.
      {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac \xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf",
       "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac \xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf"},
      // The C1 controls, U+0080 to U+009F (U+009B is a terminal's CSI); U+00A0 is not one.
      {"\xc2\x9b"
       "2J \xc2\x80 \xc2\xa0",
       "\\xc2\\x9b"
       "2J \\xc2\\x80 \xc2\xa0"},
      // Bytes that start no sequence, stray continuations, overlong forms, surrogates, code
      // points past U+10FFFF, and sequences cut short, by the end or by another character.
      {"\xff\xfe\xc0\xaf\xc1\xbf", "\\xff\\xfe\\xc0\\xaf\\xc1\\xbf"},
      {"\x80\xbf", "\\x80\\xbf"},
      {"\xe0\x80\xaf \xf0\x80\x80\xaf", "\\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80 \xf5\x80", "\\xf4\\x90\\x80\\x80 \\xf5\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xe2\x82z\xc3\n", "\\xe2\\x82z\\xc3\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(OneLine(c.text), c.line) << c.line;
}

TEST(PrintProblemTest, SaysOneLineOrKeepsItWhileQuiet) {
  testing::internal::CaptureStderr();
  PrintProblem("cannot write a\nb");
  SetQuiet(true);
  PrintProblem("out of memory");
  SetQuiet(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bowaluret: cannot write a\\nb\n");
  EXPECT_EQ(QuietProblem(), "out of memory");
  SetQuiet(true);
  EXPECT_EQ(QuietProblem(), "");
  SetQuiet(false);
}

// Every byte of the text a terminal shows as text: printable ASCII, newlines, and UTF-8 that
// OneLine leaves as it is.
bool ShowsAsText(const std::string& text) {
  std::string lines = text;
  std::erase(lines, '\n');
  return OneLine(lines) == lines;
}

// What the program says of a name with control characters and bytes outside UTF-8, on every
// way a problem is printed: a bad option, an output refused up front, an output that fails at a
// refresh, and one that fails at the end.
TEST(ProblemProgramTest, NamesInEveryProblemAreEscaped) {
  const TemporaryFolder folder;
  const std::string odd = "\x1b[2J\xff\xc2\x9b\x07";
  const std::string escaped = "\\x1b[2J\\xff\\xc2\\x9b\\x07";
  std::ofstream(folder / "file") << "a file";
  mkdir((folder / "limited").c_str(), 0755);
  mkdir((folder / "folder" + odd).c_str(), 0755);
  const struct {
    std::vector<std::string> arguments;
    rlim_t fileSizeLimit;
    int exitCode;
    std::string said;
  } cases[] = {
      {{"--bogus" + odd}, 0, 2, "unknown option --bogus" + escaped},
      {{"--headless", "--record", folder / odd}, 0, 2, "cannot record into " + folder / escaped},
      {{"--headless", "--hashes", folder / "missing" + odd + "/h.tsv"}, 0, 2, escaped},
      {{"--headless", "--frames", folder / "file/" + odd}, 0, 2, escaped},
      {{"--headless", "--still", "r5", folder / "folder" + odd}, 0, 2, escaped},
      // The hashes outgrow a file-size limit during the show.
      {{"--headless", "--seed", "1", "--hashes", folder / "limited/h" + odd}, 20000, 1, escaped},
      // The animation outgrows a file-size limit.
      {{"--headless", "--seed", "7", "--to", "r60", "--record",
        folder / "limited/w" + odd + ".webp"},
       40960,
       1,
       "cannot write " + folder / "limited/w" + escaped + ".webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const ProgramRun run = RunProgram(c.arguments, {.fileSizeLimit = c.fileSizeLimit});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_TRUE(ShowsAsText(run.err)) << run.err;
  }
}

}  // namespace
