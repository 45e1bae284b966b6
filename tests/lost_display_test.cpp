// The window's run with outputs when what it depends on goes: its X display (the server killed,
// or the program's own client killed as xdotool windowkill does), and an encoder that stalls.
// Each on an X server of the test's own (Xvfb).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program.h"
#include "tests/xserver.h"

namespace {

using namespace std::chrono_literals;

class LostDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
    setenv("DISPLAY", server_.Display().c_str(), 1);
    std::filesystem::create_directory(out_);
  }

  XServer server_;
  TemporaryFolder folder_;
  std::string out_ = folder_ / "out";
};

// The connection lost while the show records ends the program at once with 1 and one line, as
// any failed run: none of its outputs is left, no temporary file, nor the frames folder it made.
TEST_F(LostDisplayTest, ALostConnectionLeavesNoOutput) {
  struct Loss {
    const char* name;
    bool server;  // the server goes, or only the program's connection to it
  };
  for (const Loss& loss : {Loss{"the server killed", true}, Loss{"the client killed", false}}) {
    SCOPED_TRACE(loss.name);
    if (!loss.server) {
      if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
      server_.Stop();
      ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
      setenv("DISPLAY", server_.Display().c_str(), 1);
    }
    const StartedProgram started =
        StartProgram({"--seed", "1", "--frames", out_ + "/frames", "--hashes", out_ + "/h.tsv",
                      "--record", out_ + "/x.gif"});
    ASSERT_TRUE(WaitForFile(out_ + "/frames/000002.png"));
    if (loss.server) {
      server_.Stop(SIGKILL);
    } else {
      const std::string kill = "xdotool search --sync --name '^bowaluret$' windowkill >/dev/null";
      EXPECT_EQ(std::system(("timeout 60 " + kill).c_str()), 0);
    }
    const ProgramRun run = FinishProgram(started, Deadline);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err,
              "bowaluret: the connection to the X display " + server_.Display() + " was lost\n");
    EXPECT_TRUE(Listing(out_).empty());
  }
}

// An encoder that takes a little of the first frame and then nothing more holds the window's
// show in its write; SIGTERM and SIGHUP still end the run soon, with 128 + the signal, the
// encoder killed and nothing left of the recording.
TEST_F(LostDisplayTest, AStalledEncoderDoesNotHoldTheWindowsEndSignals) {
  StalledEncoder encoder(folder_);
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const StartedProgram started = StartProgram({"--seed", "1", "--record", out_ + "/show.mp4"});
    ASSERT_TRUE(encoder.WaitUntilTaken());
    kill(started.pid, signal);
    const ProgramRun run = FinishProgram(started, Deadline);
    EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
    EXPECT_NE(run.err.find("recording into " + out_ + "/show.mp4 failed"), std::string::npos)
        << run.err;
    EXPECT_TRUE(Listing(out_).empty());
    ASSERT_GT(encoder.Pid(), 0);
    EXPECT_NE(kill(encoder.Pid(), 0), 0) << "the encoder lives on";
  }
}

}  // namespace
