// Installing: what `cmake --install` puts where, the manual page as man and groff render it,
// the desktop entry, and the manual's options against those of --help.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/options.h"
#include "tests/program.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the command could not be started or did not exit by itself, which no
// exit code from 0 to 255 can be mistaken for.
struct Result {
  int status = -1;
  std::string out;  // and the error output after it
};

// Through the shell, with every name in the command quoted by the caller.
Result Shell(const std::string& command) {
  Result result;
  // The redirection is added at the end, so it covers the whole output only of a single command,
  // as the callers here pass; in a chain it would bind to the last one.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // pclose gives a wait status, not the exit code: an exit with 1 arrives as 256 on Linux, so the
  // macros must take it apart.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Single quotes keep the shell from splitting or expanding the path; the path itself must hold
// none.
std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The install runs once for the suite, and the tests only read the tree under Root. The member
// Installed hides the function of that name, so the tests call the function as ::Installed.
class InstallTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/install_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Root = name;
    const fs::path build = fs::path(BOWALURET_BINARY).parent_path();
    // DESTDIR goes before the prefix, so files land in Root/usr and the system's own /usr is left
    // alone. The result is not checked here; each test asserts it first and shows the output.
    Installed =
        Shell("DESTDIR=" + Quoted(Root) + " cmake --install " + Quoted(build) + " --prefix /usr");
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }

  static fs::path Root;
  static Result Installed;
};

fs::path InstallTest::Root;
Result InstallTest::Installed;

// PNG's width and height, from its header.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string bytes = ReadWhole(path);
  // The height ends at byte 23, so 24 bytes are needed; a missing or foreign file gives 0 by 0,
  // which matches no icon size.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](int at) {
    int value = 0;
    // Most significant byte first: 0, 0, 1, 0 gives 256. Without the cast, the byte 0x80 of a
    // 128-pixel icon would count as -128 where char is signed.
    for (int i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST_F(InstallTest, PutsEveryFileInPlace) {
  ASSERT_EQ(Installed.status, 0) << Installed.out;
  const fs::path usr = Root / "usr";
  EXPECT_EQ(Shell(Quoted(usr / "bin/bowaluret") + " --version").out, "bowaluret 1.0.0\n");
  EXPECT_TRUE(fs::is_regular_file(usr / "share/man/man6/bowaluret.6"));
  EXPECT_TRUE(fs::is_regular_file(usr / "share/applications/bowaluret.desktop"));
  EXPECT_TRUE(fs::is_regular_file(usr / "share/xscreensaver/config/bowaluret.xml"));
  for (int size : {48, 128, 256}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = usr / "share/icons/hicolor" / square / "apps/bowaluret.png";
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }
}

TEST_F(InstallTest, TheManualRendersWithoutWarnings) {
  ASSERT_EQ(Installed.status, 0) << Installed.out;
  const fs::path page = Root / "usr/share/man/man6/bowaluret.6";
  if (::Installed("groff")) {
    // -z suppresses the rendered page, so whatever is left in the output is a complaint.
    const Result groff = Shell("groff -man -Tutf8 -ww -z " + Quoted(page));
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.out, "") << "groff warns";
  }
  if (!::Installed("man")) GTEST_SKIP() << "no man here";
  const Result man = Shell("MANWIDTH=80 man --warnings -l " + Quoted(page));
  EXPECT_EQ(man.status, 0) << man.out;
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "EXIT STATUS", "EXAMPLES"}) {
    EXPECT_NE(man.out.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
  }
  EXPECT_EQ(man.out.find("warning"), std::string::npos) << man.out;
}

TEST_F(InstallTest, TheDesktopEntryIsValid) {
  ASSERT_EQ(Installed.status, 0) << Installed.out;
  const fs::path entry = Root / "usr/share/applications/bowaluret.desktop";
  const std::string text = ReadWhole(entry);
  // The newlines on both sides demand the whole line: "Exec=bowaluret --loop" would not match.
  EXPECT_NE(text.find("\nExec=bowaluret\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=bowaluret\n"), std::string::npos);
  if (!::Installed("desktop-file-validate")) GTEST_SKIP() << "no desktop-file-validate here";
  const Result validate = Shell("desktop-file-validate " + Quoted(entry));
  EXPECT_EQ(validate.status, 0);
  EXPECT_EQ(validate.out, "");
}

// "--seed N", "--loop [N]", "--fullscreen [desktop|exclusive]" and the like: the option with its
// value, as each list writes it.
std::set<std::string> HelpOptions() {
  std::set<std::string> options;
  // The option ends at two spaces or the line's end, so a row "  --seed N  text" yields "--seed N"
  // without its description.
  const std::regex line(R"(^  (--[a-z-]+( \[?[A-Z][^ ]*| \[?[a-z]+\|[^ ]+)*)( {2,}|$))");
  std::istringstream text(Help);
  for (std::string row; std::getline(text, row);) {
    std::smatch match;
    if (std::regex_search(row, match, line)) options.insert(match[1]);
  }
  return options;
}

// The tags of the OPTIONS section: the line after each .TP, less its macro, quotes and fonts.
std::set<std::string> ManualOptions() {
  std::set<std::string> options;
  std::istringstream text(ReadWhole(fs::path(BOWALURET_SOURCE_DIR) / "docs/bowaluret.6"));
  bool inOptions = false;
  bool tag = false;
  for (std::string row; std::getline(text, row);) {
    if (row.rfind(".SH", 0) == 0) inOptions = row == ".SH OPTIONS";
    if (!inOptions) continue;
    // tag still tells of the row before, as it is updated only at the loop's end.
    if (tag && row.rfind(".B", 0) == 0 && row.find("\\-\\-") != std::string::npos) {
      std::string plain = row.substr(row.find(' ') + 1);
      plain = std::regex_replace(plain, std::regex(R"(\\f[BIRP])"), "");
      plain = std::regex_replace(plain, std::regex(R"(\\-)"), "-");
      plain = std::regex_replace(plain, std::regex("\""), "");
      // Runs of spaces are joined after the quotes go, since that can create them: "\-\-seed " N
      // becomes --seed, two spaces, N.
      plain = std::regex_replace(plain, std::regex(" +"), " ");
      options.insert(plain);
    }
    tag = row == ".TP";
  }
  return options;
}

TEST(ManualAndHelp, ListTheSameOptions) {
  const std::set<std::string> help = HelpOptions();
  // Two empty sets would compare equal, so this first shows that the help was really parsed.
  EXPECT_GE(help.size(), 10u);
  EXPECT_TRUE(help.count("--record FILE") == 1 && help.count("--headless") == 1);
  EXPECT_EQ(ManualOptions(), help);
}

// Each example of the manual is given once: its command lines, and the sentence before them.
TEST(ManualAndHelp, EachExampleOnce) {
  std::istringstream text(ReadWhole(fs::path(BOWALURET_SOURCE_DIR) / "docs/bowaluret.6"));
  std::set<std::string> seen;
  bool inExamples = false;
  for (std::string row; std::getline(text, row);) {
    if (row.rfind(".SH", 0) == 0) inExamples = row == ".SH EXAMPLES";
    // Other macros may recur, so only plain text and ".B " rows are held to be unique.
    if (!inExamples || (row.rfind('.', 0) == 0 && row.rfind(".B ", 0) != 0)) continue;
    EXPECT_TRUE(seen.insert(row).second) << row;
  }
  EXPECT_GE(seen.size(), 10u);
}

}  // namespace
