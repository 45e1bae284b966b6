// The real program's outputs where a run meets what is already there or what runs out: a frames
// folder of an earlier run or of a run at the same time, symbolic links, two outputs naming one
// file, what a killed run left, a folder that takes no file, a file-size limit that stops a
// write, a write that fails at the end and a run that fails; and the progress line, which a
// terminal gets and a file does not.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program.h"

namespace {

using namespace std::chrono_literals;

// A process id that no process has: a child's, once it has ended and been waited for.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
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
    const ProgramRun run = RunProgram(arguments, {.fileSizeLimit = c.limit});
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

// An output path that is a symbolic link is written through: the file at its end takes the
// output, which need not exist yet, and the link stays a link. A link to what is not a regular
// file (as /dev/stdout to a terminal or a pipe) is refused before the show.
TEST(OutputsTest, AnOutputThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  const TemporaryFolder folder;
  mkfifo((folder / "fifo").c_str(), 0644);
  struct Case {
    std::vector<std::string> output;  // the option and its arguments before the path
    const char* link;
    std::string target;  // where the link leads, in the folder or absolute
    bool written;
  };
  const std::vector<Case> cases = {
      {{"--hashes"}, "link", "old.tsv", true},
      {{"--hashes"}, "link", "new.tsv", true},
      {{"--still", "r5"}, "link", "old.png", true},
      {{"--record"}, "link.gif", "new.gif", true},
      {{"--hashes"}, "link", "fifo", false},
      {{"--still", "r5"}, "link", "/dev/null", false},
      {{"--record"}, "link.gif", "/dev/null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output[0] + " " + c.target);
    const std::string target = c.target[0] == '/' ? c.target : folder / c.target;
    if (c.target.find("old") == 0) std::ofstream(target) << "an earlier file";
    const std::string link = folder / c.link;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(c.target, link);
    std::vector<std::string> arguments = {"--headless", "--seed", "1", "--to", "r10"};
    arguments.insert(arguments.end(), c.output.begin(), c.output.end());
    arguments.push_back(link);
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, c.written ? 0 : 2) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.target);
    if (c.written) {
      EXPECT_TRUE(std::filesystem::is_regular_file(target));
      EXPECT_NE(ReadWhole(target), "an earlier file");
      EXPECT_GT(std::filesystem::file_size(target), 16u);
    } else {
      EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }
    for (const std::string& name : Listing(folder.path())) {
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
}

// Two outputs that would write one file are refused before anything is written, whatever way
// their paths name it: the same name, another spelling of it, a link to it, or a file of the
// frames folder (its frames, its scene list, its lock) or the folder itself.
TEST(OutputsTest, TwoOutputsThatNameOneFileAreRefused) {
  const TemporaryFolder folder;
  const std::string in = folder.path() + "/";
  std::filesystem::create_symlink("target.tsv", folder / "link.tsv");
  const std::vector<std::vector<std::string>> cases = {
      {"--hashes", in + "same", "--still", "r5", in + "same"},
      {"--record", in + "x.gif", "--hashes", in + "x.gif"},
      {"--record", in + "x.gif", "--hashes", in + "./x.gif"},
      {"--hashes", in + "link.tsv", "--still", "r5", in + "target.tsv"},
      {"--frames", in + "f", "--hashes", in + "f/scenes.tsv"},
      {"--frames", in + "f", "--hashes", in + "f/000005.png"},
      {"--frames", in + "f", "--still", "r5", in + "f/1234567.png"},
      {"--frames", in + "f", "--hashes", in + "f/.bowaluret.lock"},
      {"--frames", in + "f.gif", "--record", in + "f.gif"},
  };
  for (const std::vector<std::string>& outputs : cases) {
    std::vector<std::string> arguments = {"--headless", "--to", "r10"};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    SCOPED_TRACE(arguments[3] + " " + arguments[4] + " " + arguments[5]);
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(run.err.find("name the same file") != std::string::npos ||
                run.err.find("frames folder") != std::string::npos)
        << run.err;
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"link.tsv"});
  }
}

// A frames folder that another run writes into is in use: a second run says so and ends with 1
// before it writes anything, into the folder or elsewhere. The lock goes with the first run.
TEST(OutputsTest, ASecondRunIntoAFramesFolderInUseEndsBeforeWriting) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  std::filesystem::create_directory(folder / "other");
  const StartedProgram first =
      StartProgram({"--headless", "--seed", "1", "--frames", frames, "--hashes", folder / "h.tsv"});
  ASSERT_TRUE(WaitForFile(frames + "/000001.png"));
  kill(first.pid, SIGSTOP);
  const std::vector<std::string> before = Listing(frames);

  const ProgramRun second = RunProgram(
      {"--headless", "--seed", "2", "--frames", frames, "--hashes", folder / "other/h.tsv"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err, "bowaluret: " + frames + " is in use by another run of bowaluret\n");
  EXPECT_EQ(Listing(frames), before);
  EXPECT_TRUE(Listing(folder / "other").empty());

  kill(first.pid, SIGTERM);
  kill(first.pid, SIGCONT);
  EXPECT_EQ(FinishProgram(first).exitCode, 128 + SIGTERM);
  const std::vector<std::string> left = Listing(frames);
  EXPECT_EQ(std::count(left.begin(), left.end(), ".bowaluret.lock"), 0);
  const ProgramRun third =
      RunProgram({"--headless", "--seed", "2", "--to", "r5", "--frames", frames});
  EXPECT_EQ(third.exitCode, 0) << third.err;
  EXPECT_EQ(Listing(frames).size(), 6u);
}

// The temporaries that a killed run left beside a target (NAME.PID-N.part, its process gone) go
// when a later run writes that target; those of a live process or of another name stay.
TEST(OutputsTest, ALaterRunRemovesTheTemporariesAKilledRunLeft) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  std::filesystem::create_directory(frames);
  const std::string gone = std::to_string(GonePid());
  const std::string live = std::to_string(getpid());
  const std::vector<std::string> stale = {
      folder / "h.tsv." + gone + "-0.part",       frames + "/000003.png." + gone + "-7.part",
      frames + "/scenes.tsv." + gone + "-1.part", folder / "x.gif." + gone + "-2.part",
      folder / "s.png." + gone + "-12.part",
  };
  const std::vector<std::string> kept = {
      folder / "h.tsv." + live + "-0.part",
      folder / "other.tsv." + gone + "-0.part",
      frames + "/notes." + gone + "-0.part",
  };
  for (const std::string& path : stale) std::ofstream(path) << "left by a killed run";
  for (const std::string& path : kept) std::ofstream(path) << "not ours";
  const ProgramRun run = RunProgram({"--headless", "--seed", "1", "--to", "r5", "--frames", frames,
                                     "--hashes", folder / "h.tsv", "--record", folder / "x.gif",
                                     "--still", "r5", folder / "s.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_EQ(ReadWhole(path), "not ours") << path;
}

// A folder that takes no file, or that is not there, is found for every output before the show:
// one line, exit code 2, and nothing is left. Run as the user nobody where the tests run as root.
TEST(OutputsTest, EveryOutputFindsAFolderThatTakesNoFileBeforeTheShow) {
  const TemporaryFolder folder;
  const std::string closed = folder / "closed";
  std::filesystem::create_directory(closed);
  chmod(closed.c_str(), 0555);
  const std::vector<std::vector<std::string>> cases = {
      {"--hashes", closed + "/h.tsv"},
      {"--still", "r5", closed + "/s.png"},
      {"--record", closed + "/x.webp"},
      {"--record", closed + "/x.gif"},
      {"--frames", closed + "/f"},
      {"--still", "r5", folder / "missing/s.png"},
      {"--record", folder / "missing/x.webp"},
  };
  for (const std::vector<std::string>& output : cases) {
    SCOPED_TRACE(output.back());
    std::vector<std::string> arguments = {"--headless", "--seed", "1"};
    arguments.insert(arguments.end(), output.begin(), output.end());
    const ProgramRun run = RunProgram(arguments, {.unprivileged = true});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err.rfind("bowaluret: cannot ", 0), 0u) << run.err;
    EXPECT_TRUE(Listing(closed).empty());
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"closed"});
  }
}

// The scene list's last write, at the end of a show cut in its first scene, fails (the list's
// name has become a folder): the run fails with one line, and none of its outputs is left. An
// ffmpeg stand-in holds the run at its first refresh until the name is taken.
TEST(OutputsTest, AFailedLastWriteOfTheSceneListFailsTheRun) {
  const TemporaryFolder folder;
  const std::string frames = folder / "frames";
  const std::string gate = folder / "gate";
  std::filesystem::create_directory(folder / "bin");
  mkfifo(gate.c_str(), 0644);
  // It writes its file once let through, after the program has filled its input.
  WriteScript(folder / "bin/ffmpeg",
              "for a; do out=$a; done\nread go < '" + gate +
                  "'\ncat >/dev/null\nhead -c 4096 /dev/zero > \"${out#file:}\"");
  const PathInFront path(folder / "bin");
  const StartedProgram started =
      StartProgram({"--headless", "--seed", "1", "--to", "r40", "--frames", frames, "--hashes",
                    folder / "h.tsv", "--record", folder / "show.mp4"});
  ASSERT_TRUE(WaitForFile(frames + "/000001.png"));
  std::filesystem::remove(frames + "/scenes.tsv");
  std::filesystem::create_directory(frames + "/scenes.tsv");
  std::ofstream(gate) << "go\n";
  const ProgramRun run = FinishProgram(started);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "bowaluret: cannot write " + frames + "/scenes.tsv: it is a directory\n");
  EXPECT_EQ(Listing(folder.path()), (std::vector<std::string>{"bin", "frames", "gate"}));
  EXPECT_EQ(Listing(frames), std::vector<std::string>{"scenes.tsv"});
}

// A run that fails (here its heap runs out in the ripple scene) leaves none of its outputs under
// their names, nor the frames folder it made; what was there before stays.
TEST(OutputsTest, ARunThatFailsLeavesNoOutput) {
  const TemporaryFolder folder;
  std::ofstream(folder / "h.tsv") << "an earlier run's";
  const ProgramRun run =
      RunProgram({"--headless", "--seed", "1", "--heap", "300000", "--frames", folder / "frames",
                  "--hashes", folder / "h.tsv", "--record", folder / "x.gif"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind("bowaluret: out of memory", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"h.tsv"});
  EXPECT_EQ(ReadWhole(folder / "h.tsv"), "an earlier run's");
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
