// Signals to a headless run of the real program: SIGINT (the window's break key), SIGTERM and
// SIGHUP end the show at once, every output complete up to the last refresh and under its own
// name, and an encoder that has stalled does not hold them up; an ffmpeg that dies is a failure
// of the recording, not a fatal SIGPIPE.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png.h"
#include "tests/program.h"
#include "tests/wait.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string FrameName(long long refresh) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", refresh);
  return name;
}

// Waits until the run has written the PNG of this refresh: the show is under way.
bool WaitForFrame(const std::string& frames, long long refresh) {
  const std::string path = frames + "/" + FrameName(refresh);
  return WaitUntil([&] { return std::filesystem::exists(path); });
}

// The PNG decodes whole to a 320 × 200 image.
bool DecodesWhole(const std::string& path) {
  const RgbPng image = ReadRgbPng(path);
  return image.width == 320 && image.height == 200;
}

long long VideoFrames(const std::string& path) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames "
      "-of csv=p=0 '" +
      path + "' > '" + path + ".count'";
  if (std::system(command.c_str()) != 0) return -1;
  long long frames = -1;
  std::ifstream(path + ".count") >> frames;
  std::filesystem::remove(path + ".count");
  return frames;
}

// The hashes of the whole show with this seed and no signal.
std::vector<std::string> WholeShow(const TemporaryFolder& folder, const char* seed) {
  const std::string hashes = folder / "whole.tsv";
  const ProgramRun run = RunProgram({"--headless", "--seed", seed, "--hashes", hashes});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = Lines(ReadWhole(hashes));
  std::filesystem::remove(hashes);
  return lines;
}

TEST(SignalsTest, EndSignalsLeaveEveryOutputCompleteUpToTheLastRefresh) {
  const TemporaryFolder folder;
  const std::vector<std::string> whole = WholeShow(folder, "2");
  ASSERT_GT(whole.size(), 2000u);
  const bool recording = HaveFfmpeg();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string out = folder / "out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    const std::string frames = out + "/frames";
    const std::string hashes = out + "/hashes.tsv";
    const std::string video = out + "/show.mkv";
    std::vector<std::string> arguments = {"--headless", "--seed",   "2",   "--frames",
                                          frames,       "--hashes", hashes};
    if (recording) {
      arguments.insert(arguments.end(), {"--record", video, "--record-size", "320x240"});
    }
    const StartedProgram started = StartProgram(arguments);
    ASSERT_TRUE(WaitForFrame(frames, 100));
    kill(started.pid, signal);
    const ProgramRun run = FinishProgram(started);
    EXPECT_EQ(run.exitCode, 128 + signal);
    EXPECT_EQ(run.err, "");

    // Every refresh up to the last one given is in every output, the same as in the whole show.
    const std::vector<std::string> given = Lines(ReadWhole(hashes));
    ASSERT_GE(given.size(), 100u);
    EXPECT_LT(given.size(), whole.size()) << "the show went on";
    EXPECT_TRUE(std::equal(given.begin(), given.end(), whole.begin()));
    std::vector<std::string> pngs = Listing(frames);
    ASSERT_EQ(pngs.back(), "scenes.tsv");
    pngs.pop_back();
    ASSERT_EQ(pngs.size(), given.size()) << "a frame for every refresh, and nothing else";
    for (std::size_t i = 0; i < pngs.size(); ++i) ASSERT_EQ(pngs[i], FrameName(i + 1));
    EXPECT_TRUE(DecodesWhole(frames + "/" + pngs.back()));
    for (const std::string& scene : Lines(ReadWhole(frames + "/scenes.tsv"))) {
      std::istringstream fields(scene);
      std::string name;
      long long first = 0, last = 0;
      ASSERT_TRUE(fields >> name >> first >> last) << scene;
      EXPECT_LE(last, static_cast<long long>(given.size())) << scene;
    }
    if (recording) {
      EXPECT_EQ(VideoFrames(video), static_cast<long long>(given.size()));
      EXPECT_EQ(Listing(out), (std::vector<std::string>{"frames", "hashes.tsv", "show.mkv"}));
    } else {
      EXPECT_EQ(Listing(out), (std::vector<std::string>{"frames", "hashes.tsv"}));
    }
  }
  if (!recording) GTEST_SKIP() << "ffmpeg and ffprobe are needed for the recording";
}

// A stand-in for ffmpeg that stops reading, at once or after a few frames: the program's next
// write finds the pipe closed, which fails the recording with a message and exit code 1, and
// leaves no file; it is not killed by SIGPIPE.
TEST(SignalsTest, AnFfmpegThatDiesFailsTheRecordingWithoutSigpipe) {
  const TemporaryFolder folder;
  const std::string bin = folder / "bin";
  const std::string out = folder / "out";
  std::filesystem::create_directory(bin);
  std::filesystem::create_directory(out);
  const PathInFront path(bin);
  const std::pair<const char*, const char*> fakes[] = {
      {"exit 3", "ffmpeg ended with exit status 3"},
      {"head -c 2000000 >/dev/null; exit 0", "ffmpeg ended with exit status 0"},
  };
  for (const auto& [script, said] : fakes) {
    SCOPED_TRACE(script);
    WriteScript(bin + "/ffmpeg", script);
    const ProgramRun run = RunProgram({"--headless", "--seed", "1", "--record", out + "/show.mp4"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(Listing(out).empty());
  }
}

// A stand-in for ffmpeg that takes a little of the first frame and then reads nothing more: the
// program's write into its full input waits. Each end signal still ends the run soon, with
// 128 + the signal: the encoder is killed, and the recording, which cannot be completed, is said
// to have failed and leaves nothing.
TEST(SignalsTest, AnEncoderThatStallsDoesNotHoldTheEndSignals) {
  const TemporaryFolder folder;
  const std::string out = folder / "out";
  std::filesystem::create_directory(out);
  StalledEncoder encoder(folder);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const StartedProgram started =
        StartProgram({"--headless", "--seed", "1", "--record", out + "/show.mp4"});
    ASSERT_TRUE(encoder.WaitUntilTaken());
    kill(started.pid, signal);
    int status = 0;
    pid_t ended = 0;
    WaitUntil([&] { return (ended = waitpid(started.pid, &status, WNOHANG)) != 0; });
    if (ended == 0) kill(started.pid, SIGKILL);
    const ProgramRun run = FinishProgram(started);
    ASSERT_NE(ended, 0) << "the program did not end";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 128 + signal);
    EXPECT_NE(run.err.find("recording into " + out + "/show.mp4 failed"), std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(Listing(out).empty());
    ASSERT_GT(encoder.Pid(), 0);
    EXPECT_NE(kill(encoder.Pid(), 0), 0) << "the encoder lives on";
  }
}

}  // namespace
