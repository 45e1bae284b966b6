// The real program's outputs where a run meets what is already there or what runs out: a frames
// folder of an earlier run, a file-size limit that stops a write; and the progress line, which a
// terminal gets and a file does not.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program.h"

namespace {

bool HaveFfmpeg() {
  return std::system("command -v ffmpeg >/dev/null") == 0;
}

// A longer run's frames, then a shorter one into the same folder: only the shorter run's frames
// stay, and whatever else the folder holds, frame-like or not, is left as it was.
TEST(OutputsTest, AReusedFramesFolderHoldsOnlyThisRunsFrames) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  const std::string in = frames + "/";
  ASSERT_EQ(RunProgram({"--headless", "--seed", "1", "--to", "r40", "--frames", frames}).exitCode,
            0);
  const std::vector<std::string> kept = {"0001.png", "000001.png.txt", "00000a.png", "notes"};
  for (const std::string& name : kept) std::ofstream(in + name) << "mine";
  std::filesystem::create_directory(frames + "/000099.png");
  std::ofstream(frames + "/1234567.png") << "a frame of a long run";

  const ProgramRun run =
      RunProgram({"--headless", "--seed", "1", "--from", "r11", "--to", "r20", "--frames", frames});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected = kept;
  expected.push_back("000099.png");  // a folder, not a frame
  for (int n = 11; n <= 20; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", n);
    expected.push_back(name);
  }
  expected.push_back("scenes.tsv");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(frames), expected);
  for (const std::string& name : kept) EXPECT_EQ(ReadWhole(in + name), "mine");
  EXPECT_EQ(ReadWhole(frames + "/scenes.tsv"), "PlayTitleScene\t11\t20\n");
}

// Under a file-size limit each output fails with one line that names its file and the cause,
// exit code 1, and leaves no file under its name nor a temporary one.
TEST(OutputsTest, AFileSizeLimitFailsTheOutputAndLeavesNoPartialFile) {
  const TemporaryFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string file;  // the output that cannot be completed, or the start of its name
    rlim_t limit;      // bytes
  };
  std::vector<Case> cases = {
      {{"--headless", "--hashes", folder / "out/hashes.tsv"}, "hashes.tsv", 16 * 1024},
      {{"--still", "ripple", folder / "out/still.png"}, "still.png", 16 * 1024},
      {{"--headless", "--frames", folder / "out"}, "out/0", 100},
  };
  if (HaveFfmpeg()) {
    cases.push_back(
        {{"--headless", "--record", folder / "out/show.mkv", "--record-size", "320x240"},
         "show.mkv",
         16 * 1024});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(folder / "out");
    std::filesystem::create_directory(folder / "out");
    std::vector<std::string> arguments = {"--seed", "3"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunProgram(arguments, false, c.limit);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    for (const std::string& name : Listing(folder / "out")) {
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
      EXPECT_NE(name, c.file);
    }
  }
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for the recording";
}

// Everything the program writes to a pseudo-terminal as its standard error (and output), to
// its end.
std::string OnATerminal(const std::vector<std::string>& arguments, int& exitCode) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(BOWALURET_BINARY)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    alarm(300);
    execv(BOWALURET_BINARY, argv.data());
    _exit(NotStarted);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return text;
}

// On a terminal a headless run rewrites one line with its progress, up to the last refresh of
// the part it plays; into a file it says nothing.
TEST(OutputsTest, ProgressGoesToATerminalOnly) {
  const TemporaryFolder folder;
  int exitCode = -1;
  const std::string shown = OnATerminal(
      {"--headless", "--seed", "4", "--to", "r300", "--hashes", folder / "h.tsv"}, exitCode);
  EXPECT_EQ(exitCode, 0) << shown;
  EXPECT_EQ(shown.rfind("\r\033[Kbowaluret: refresh 1 of 300, show 0.00 s, 0.3 % done, ", 0), 0u)
      << shown;
  const std::size_t last = shown.rfind("\r\033[K");
  const std::string end = shown.substr(last);
  EXPECT_NE(end.find("refresh 300 of 300, show 4.27 s, 100.0 % done, "), std::string::npos) << end;
  EXPECT_NE(end.find("x real time, 0.0 s left"), std::string::npos) << end;
  EXPECT_EQ(end.back(), '\n') << "the line ends with the run";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;

  const ProgramRun run = RunProgram({"--headless", "--seed", "4", "--hashes", folder / "h.tsv"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
