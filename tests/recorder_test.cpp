// The recorder: refreshes into .mp4, .mkv and .gif through ffmpeg, read back with ffprobe and
// ffmpeg; the looks of the scaler in them; its failures before and during the show; and
// recordings of the real program.
#include "output/recorder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/demux.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/colours.h"
#include "output/scaler.h"
#include "tests/program.h"
#include "tests/refresh_recorder.h"
#include "tests/wait.h"

namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_FFMPEG() \
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are needed"

// A synthetic refresh: the top half in flat blocks of 20 × 20, which a lossy codec keeps near
// their colour; the bottom half different at every pixel; the palette changes at every refresh.
struct Refresh {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(PageBytes);
  std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768);
};

Refresh Synthetic(int number) {
  Refresh refresh;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      refresh.pixels[y * ScreenWidth + x] = static_cast<std::uint8_t>(
          y < 100 ? x / 20 + y / 20 * 16 + number * 7 : x * 3 + y * 5 + number);
    }
  }
  for (int i = 0; i < 768; ++i)
    refresh.dac[i] = static_cast<std::uint8_t>((i * 7 + number * 3) & 63);
  return refresh;
}

// The refresh as 320 × 200 RGB, as it is shown.
std::string Rgb(const Refresh& refresh) {
  std::string rgb;
  for (std::uint8_t index : refresh.pixels) {
    for (int c = 0; c < 3; ++c)
      rgb += static_cast<char>(ExpandComponent(refresh.dac[3 * index + c]));
  }
  return rgb;
}

// The refresh as the scaler draws it with `filter` at width × height, as RGB.
std::string Scaled(const Refresh& refresh, int width, int height, ScaleFilter filter) {
  std::uint8_t colours[768];
  ExpandPalette(refresh.dac.data(), colours);
  std::string rgb(std::size_t(width) * height * 3, '\0');
  Scaler(width, height, filter, 3)
      .Draw(refresh.pixels.data(), colours, reinterpret_cast<std::uint8_t*>(rgb.data()), width * 3);
  return rgb;
}

// Records refreshes 1..count; the sink's problem, empty when all went well.
std::string RecordSynthetic(const std::string& path, const RecordSettings& settings, int count) {
  std::string problem;
  std::unique_ptr<RefreshSink> recorder = MakeRecorder(path, settings, problem);
  if (recorder == nullptr) return problem;
  for (int number = 1; number <= count; ++number) {
    const Refresh refresh = Synthetic(number);
    if (!recorder->OnRefresh(number, Screen{refresh.pixels.data(), refresh.dac.data()})) {
      return recorder->Problem();
    }
  }
  return recorder->Finish() ? "" : recorder->Problem();
}

struct Probe {
  int width = 0;
  int height = 0;
  std::string frameRate;
  std::string timeBase;
  std::vector<long long> pts;  // of every frame, in the time base
};

Probe ProbeVideo(const std::string& path) {
  Probe probe;
  const ProgramRun stream =
      RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,r_frame_rate,time_base", "-of", "default=nw=1", path});
  std::istringstream lines(stream.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "width") probe.width = std::stoi(value);
    if (key == "height") probe.height = std::stoi(value);
    if (key == "r_frame_rate") probe.frameRate = value;
    if (key == "time_base") probe.timeBase = value;
  }
  const ProgramRun frames = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                        "-show_entries", "frame=pts", "-of", "csv=p=0", path});
  std::istringstream ptsLines(frames.out);
  for (std::string line; std::getline(ptsLines, line);) {
    if (!line.empty()) probe.pts.push_back(std::stoll(line.substr(0, line.find(','))));
  }
  return probe;
}

// Every frame of the video as raw RGB at this size, through the nearest neighbour; each frame
// once, however long it lasts.
std::string Decode(const std::string& path, int width, int height) {
  return RunCommand(
             {"ffmpeg", "-v", "error", "-i", path, "-fps_mode", "passthrough", "-vf",
              "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=neighbor",
              "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"})
      .out;
}

// An animated WebP read back with libwebp: its canvas, every frame as RGBA and the millisecond
// each ends; no frames when libwebp cannot read it.
struct WebpAnimation {
  int width = 0;
  int height = 0;
  std::vector<std::string> frames;
  std::vector<int> ends;
};

WebpAnimation ReadWebp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  WebPData data = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebpAnimation animation;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  WebPAnimInfo info;
  if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder, &info)) {
    WebPAnimDecoderDelete(decoder);
    return animation;
  }
  animation.width = static_cast<int>(info.canvas_width);
  animation.height = static_cast<int>(info.canvas_height);
  const std::size_t frameBytes = std::size_t(4) * animation.width * animation.height;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* pixels = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) break;
    animation.frames.emplace_back(reinterpret_cast<const char*>(pixels), frameBytes);
    animation.ends.push_back(end);
  }
  WebPAnimDecoderDelete(decoder);
  return animation;
}

class RecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    // As the program does at its start: a dead ffmpeg is a failed write.
    signal(SIGPIPE, SIG_IGN);
    char name[] = "/tmp/recorder_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory_ = name;
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string In(const std::string& name) const { return (directory_ / name).string(); }

  fs::path directory_;
};

struct ClockCase {
  const char* name;
  int width;
  int height;
  const char* timeBase;
  int step;         // refreshes a frame of the file stands for
  double unitsPer;  // time-base units a refresh period
};

// The frame of the file for refresh k stands at k − 1 refresh periods, rounded to the clock of
// the container: exact in the .mp4, to the millisecond in the .mkv and the .webm, to the
// hundredth of a second in the .gif, which keeps every second refresh.
TEST_F(RecorderTest, RecordsEveryRefreshOnTheShowsClock) {
  SKIP_WITHOUT_FFMPEG();
  const ClockCase cases[] = {
      {"show.mp4", 1280, 960, "1/125875", 1, 1796.0},
      {"show.mkv", 640, 480, "1/1000", 1, 1796000.0 / 125875},
      {"show.gif", 320, 240, "1/100", 2, 179600.0 / 125875},
      {"show.webm", 640, 480, "1/1000", 1, 1796000.0 / 125875},
  };
  constexpr int Refreshes = 9;
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RecordSynthetic(In(c.name), {c.width, c.height}, Refreshes), "");
    const Probe probe = ProbeVideo(In(c.name));
    EXPECT_EQ(probe.width, c.width);
    EXPECT_EQ(probe.height, c.height);
    EXPECT_EQ(probe.timeBase, c.timeBase);
    ASSERT_EQ(probe.pts.size(), static_cast<std::size_t>((Refreshes + c.step - 1) / c.step));
    for (std::size_t k = 0; k < probe.pts.size(); ++k) {
      EXPECT_EQ(probe.pts[k], std::llround(static_cast<double>(k) * c.step * c.unitsPer)) << k;
    }
  }
  EXPECT_EQ(ProbeVideo(In("show.mp4")).frameRate, "125875/1796");
  EXPECT_EQ(Listing(directory_).size(), 4u) << "no temporary file stays behind";
}

// The .mkv and the .gif keep the show's colours exactly, in sharp blocks of the nearest
// neighbour: each screen pixel comes back, and each pixel of the recording is the screen pixel
// under its centre.
TEST_F(RecorderTest, LosslessRecordingsDecodeToTheRefreshes) {
  SKIP_WITHOUT_FFMPEG();
  struct Case {
    const char* name;
    int width;
    int height;
    int step;
  };
  for (const Case& c : {Case{"show.mkv", 640, 480, 1}, Case{"show.gif", 320, 240, 2}}) {
    SCOPED_TRACE(c.name);
    constexpr int Refreshes = 5;
    ASSERT_EQ(RecordSynthetic(In(c.name), {c.width, c.height}, Refreshes), "");
    std::string expected;
    for (int number = 1; number <= Refreshes; number += c.step) expected += Rgb(Synthetic(number));
    EXPECT_TRUE(Decode(In(c.name), ScreenWidth, ScreenHeight) == expected);

    const std::string full = Decode(In(c.name), c.width, c.height);
    ASSERT_EQ(full.size(), expected.size() / PageBytes * c.width * c.height);
    int wrong = 0;
    for (std::size_t frame = 0; frame < expected.size() / (3 * PageBytes); ++frame) {
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const int sx = (2 * x + 1) * ScreenWidth / (2 * c.width);
          const int sy = (2 * y + 1) * ScreenHeight / (2 * c.height);
          const std::size_t got = 3 * ((frame * c.height + y) * c.width + x);
          const std::size_t want = 3 * ((frame * ScreenHeight + sy) * ScreenWidth + sx);
          if (full.compare(got, 3, expected, want, 3) != 0) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A file name is only a name to ffmpeg, whatever it looks like.
TEST_F(RecorderTest, NamesThatLookLikeOptionsAreNames) {
  SKIP_WITHOUT_FFMPEG();
  const fs::path home = fs::current_path();
  fs::current_path(directory_);
  const std::vector<std::string> names = {"-y.mkv", "x|y.mkv", "pipe:1.mkv", "-i.GIF"};
  for (const std::string& name : names) EXPECT_EQ(RecordSynthetic(name, {320, 240}, 2), "") << name;
  fs::current_path(home);
  std::vector<std::string> listing = Listing(directory_);
  std::sort(listing.begin(), listing.end());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(listing, sorted);
  for (const std::string& name : names) EXPECT_FALSE(ProbeVideo(In(name)).pts.empty()) << name;
}

// The .mp4 and the .webm are lossy, but their flat blocks keep their colours within a few
// steps, in the right order of red, green and blue; at the upload size and in a look asked for
// as well.
TEST_F(RecorderTest, LossyVideosKeepTheColours) {
  SKIP_WITHOUT_FFMPEG();
  struct Case {
    const char* name;
    RecordSettings settings;
  };
  const Case cases[] = {
      {"show.mp4", {1280, 960}},
      {"show.webm", {1280, 960}},
      {"upload.mp4", {UploadWidth, UploadHeight, true}},
      {"smooth.mp4", {1280, 960, false, 0, ScaleFilter::Smooth}},
      {"nearest.webm", {1280, 960, false, 0, ScaleFilter::Nearest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int Refreshes = 3;
    ASSERT_EQ(RecordSynthetic(In(c.name), c.settings, Refreshes), "");
    const Probe probe = ProbeVideo(In(c.name));
    EXPECT_EQ(probe.width, c.settings.width);
    EXPECT_EQ(probe.height, c.settings.height);
    const std::string decoded = Decode(In(c.name), ScreenWidth, ScreenHeight);
    ASSERT_EQ(decoded.size(), 3u * PageBytes * Refreshes);
    int worst = 0;
    for (int number = 1; number <= Refreshes; ++number) {
      const std::string expected = Rgb(Synthetic(number));
      for (int y = 10; y < 100; y += 20) {
        for (int x = 10; x < ScreenWidth; x += 20) {
          for (int k = 0; k < 3; ++k) {
            const std::size_t at = 3 * (y * ScreenWidth + x) + k;
            const int got = static_cast<std::uint8_t>(decoded[3u * PageBytes * (number - 1) + at]);
            worst = std::max(worst, std::abs(got - static_cast<std::uint8_t>(expected[at])));
          }
        }
      }
    }
    EXPECT_LE(worst, 6);
  }
}

// At a rate of its own, frame k of the video is the refresh on the screen at k / rate s: at 60
// a second, the refreshes 1, 2, 3, 4, 5, 6, 8, 9, ... of the lossless .mkv, each exact.
TEST_F(RecorderTest, ARateOfItsOwnShowsTheRefreshOnTheScreenAtEachFrame) {
  SKIP_WITHOUT_FFMPEG();
  constexpr int Refreshes = 16;
  ASSERT_EQ(RecordSynthetic(In("show.mkv"), {320, 240, false, 60}, Refreshes), "");
  std::string expected;
  std::vector<long long> pts;
  for (int k = 0;; ++k) {
    const int refresh = k * 125875 / (1796 * 60) + 1;  // on the screen from (refresh − 1) periods
    if (refresh > Refreshes) break;
    expected += Rgb(Synthetic(refresh));
    pts.push_back(std::llround(k * 1000.0 / 60));
  }
  EXPECT_EQ(expected.size() / (3 * PageBytes), 14u);
  EXPECT_TRUE(Decode(In("show.mkv"), ScreenWidth, ScreenHeight) == expected);
  EXPECT_EQ(ProbeVideo(In("show.mkv")).pts, pts);
  ASSERT_EQ(RecordSynthetic(In("show.mp4"), {320, 240, false, 60}, Refreshes), "");
  const Probe probe = ProbeVideo(In("show.mp4"));
  EXPECT_EQ(probe.frameRate, "60/1");
  EXPECT_EQ(probe.pts.size(), 14u);
}

// An animated WebP read back with libwebp: every refresh that shows something new is a frame,
// exact at the nearest neighbour, ending at the millisecond nearest its true time; a refresh
// that shows what the one before showed lengthens that frame.
TEST_F(RecorderTest, WebpHoldsTheRefreshesExactlyAtTheirTimes) {
  constexpr int Width = 640;
  constexpr int Height = 480;
  std::string problem;
  std::unique_ptr<RefreshSink> writer = MakeRecorder(In("show.webp"), {Width, Height}, problem);
  ASSERT_NE(writer, nullptr) << problem;
  const int shown[] = {1, 2, 2, 2, 3, 4, 4, 5};  // the synthetic refresh each refresh shows
  for (int number = 1; number <= 8; ++number) {
    const Refresh refresh = Synthetic(shown[number - 1]);
    ASSERT_TRUE(writer->OnRefresh(number, Screen{refresh.pixels.data(), refresh.dac.data()}));
  }
  ASSERT_TRUE(writer->Finish()) << writer->Problem();

  const WebpAnimation animation = ReadWebp(In("show.webp"));
  EXPECT_EQ(animation.width, Width);
  EXPECT_EQ(animation.height, Height);
  const int firsts[] = {1, 2, 5, 6, 8};  // the refreshes that start a frame, and the end
  ASSERT_EQ(animation.frames.size(), 5u);
  int wrong = 0;
  for (int frame = 0; frame < 5; ++frame) {
    const std::string expected = Rgb(Synthetic(shown[firsts[frame] - 1]));
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(animation.frames[frame].data());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const int sx = (2 * x + 1) * ScreenWidth / (2 * Width);
        const int sy = (2 * y + 1) * ScreenHeight / (2 * Height);
        const std::uint8_t* got = pixels + 4 * (y * Width + x);
        const char* want = &expected[3 * (sy * ScreenWidth + sx)];
        if (std::memcmp(got, want, 3) != 0 || got[3] != 255) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  std::vector<int> times;
  for (int k : {2, 5, 6, 8, 9})
    times.push_back(static_cast<int>(std::lround((k - 1) * 1796000.0 / 125875)));
  EXPECT_EQ(animation.ends, times);
}

// Every filter goes with every format but the .gif, which holds only the looks that make no new
// colours; and none with the upload size, whose even blocks are a look of their own.
TEST_F(RecorderTest, AFilterGoesWithTheFormatsThatHoldIt) {
  SKIP_WITHOUT_FFMPEG();
  const ScaleFilter filters[] = {ScaleFilter::Sharp, ScaleFilter::Nearest, ScaleFilter::Smooth,
                                 ScaleFilter::Integer, ScaleFilter::Crt};
  for (const std::string extension : {"mp4", "mkv", "webm", "gif", "webp"}) {
    for (const ScaleFilter filter : filters) {
      const std::string name = std::string(FilterName(filter)) + "." + extension;
      SCOPED_TRACE(name);
      const bool holds =
          extension != "gif" || filter == ScaleFilter::Nearest || filter == ScaleFilter::Integer;
      const std::string problem = RecordSynthetic(In(name), {320, 240, false, 0, filter}, 2);
      if (holds) {
        EXPECT_EQ(problem, "");
        if (extension != "webp") {
          EXPECT_EQ(ProbeVideo(In(name)).width, 320);
        }
      } else {
        EXPECT_NE(problem.find("makes colours a .gif cannot hold (use nearest or integer"),
                  std::string::npos)
            << problem;
      }
      EXPECT_EQ(fs::exists(In(name)), holds);
    }
  }
  const std::string problem = RecordSynthetic(
      In("upload.mp4"), {UploadWidth, UploadHeight, true, 0, ScaleFilter::Sharp}, 2);
  EXPECT_NE(problem.find("its even blocks are a look of their own"), std::string::npos) << problem;
  EXPECT_FALSE(fs::exists(In("upload.mp4")));
}

// A look asked for is the scaler's picture of each refresh: exactly in the lossless .mkv (here
// at a rate of its own as well), .webp and .gif (integer's blocks on black), and in the .mp4
// within the codec's few steps of luma, less than half as far from its own look as from sharp.
TEST_F(RecorderTest, ALookAskedForIsTheScalersPicture) {
  SKIP_WITHOUT_FFMPEG();
  constexpr int Width = 640;
  constexpr int Height = 480;
  struct Case {
    const char* name;
    RecordSettings settings;
    int step;  // refreshes a frame: 2 for the .gif
  };
  const Case cases[] = {
      {"crt.mkv", {Width, Height, false, 60, ScaleFilter::Crt}, 1},
      // 123 pairs of rows: bands of the frame of unequal sizes.
      {"uneven.mkv", {328, 246, false, 0, ScaleFilter::Smooth}, 1},
      {"crt.webp", {Width, Height, false, 0, ScaleFilter::Crt}, 1},
      {"integer.gif", {Width, Height, false, 0, ScaleFilter::Integer}, 2},
      {"crt.mp4", {Width, Height, false, 0, ScaleFilter::Crt}, 1},
  };
  constexpr int Refreshes = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = c.settings.width;
    const int height = c.settings.height;
    const std::size_t frameBytes = std::size_t(3) * width * height;
    ASSERT_EQ(RecordSynthetic(In(c.name), c.settings, Refreshes), "");
    std::vector<int> shown;  // the refresh of each frame
    for (int k = 0;; ++k) {
      const int rate = c.settings.rate;
      const int refresh = rate == 0 ? k * c.step + 1 : k * 125875 / (1796 * rate) + 1;
      if (refresh > Refreshes) break;
      shown.push_back(refresh);
    }
    std::string decoded;
    if (std::string(c.name).ends_with(".webp")) {
      for (const std::string& rgba : ReadWebp(In(c.name)).frames) {
        for (std::size_t i = 0; i < rgba.size(); i += 4) decoded.append(rgba, i, 3);
      }
    } else {
      decoded = Decode(In(c.name), width, height);
    }
    ASSERT_EQ(decoded.size(), shown.size() * frameBytes);
    const ScaleFilter look = *c.settings.filter;
    if (!std::string(c.name).ends_with(".mp4")) {
      for (std::size_t k = 0; k < shown.size(); ++k) {
        EXPECT_TRUE(decoded.compare(k * frameBytes, frameBytes,
                                    Scaled(Synthetic(shown[k]), width, height, look)) == 0)
            << "frame " << k;
      }
      continue;
    }
    // The mean difference in luma, which keeps the scan lines where the 4:2:0 colour cannot
    // keep the mask's columns, inside the flat blocks of the upper half: to the look, and to
    // sharp.
    const auto difference = [&](std::size_t k, ScaleFilter filter) {
      const std::string expected = Scaled(Synthetic(shown[k]), Width, Height, filter);
      const auto luma = [](const std::string& rgb, std::size_t at) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(rgb.data()) + at;
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
      };
      double sum = 0;
      int count = 0;
      for (int y = 0; y < Height / 2; ++y) {
        for (int x = 0; x < Width; ++x) {
          if (y % 48 < 6 || y % 48 >= 42 || x % 40 < 6 || x % 40 >= 34) continue;
          const std::size_t at = std::size_t(3) * (y * Width + x);
          sum += std::abs(luma(decoded, k * frameBytes + at) - luma(expected, at));
          ++count;
        }
      }
      return sum / count;
    };
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const double toLook = difference(k, look);
      EXPECT_LT(toLook, 4) << "frame " << k;
      EXPECT_LT(2 * toLook, difference(k, ScaleFilter::Sharp)) << "frame " << k;
    }
  }
}

// A stand-in for ffmpeg on PATH that fails as a real one can: at once, or only at the end, or
// that ends well without writing the file.
struct FakeCase {
  const char* name;
  const char* script;
  bool failsDuringTheShow;
  const char* said;
};

TEST_F(RecorderTest, AFailingFfmpegIsAFailureAndLeavesNoFile) {
  const FakeCase cases[] = {
      {"dies at once", "echo 'fake ffmpeg gave up' >&2; exit 3", true,
       "exit status 3: fake ffmpeg gave up"},
      {"fails at the end", "cat >/dev/null; echo 'fake trailer failed' >&2; exit 1", false,
       "exit status 1: fake trailer failed"},
      {"killed", "kill -9 $$", true, "killed by signal 9"},
      {"writes nothing", "cat >/dev/null", false, "ffmpeg ended without writing it (0 bytes)"},
  };
  const fs::path bin = directory_ / "bin";
  const fs::path out = directory_ / "out";
  fs::create_directories(bin);
  fs::create_directories(out);
  const PathInFront path(bin.string());
  for (const FakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScript((bin / "ffmpeg").string(), c.script);
    std::string problem;
    const std::string path = (out / "show.mp4").string();
    std::unique_ptr<RefreshSink> recorder = MakeRecorder(path, {1280, 960}, problem);
    ASSERT_NE(recorder, nullptr) << problem;
    const Refresh refresh = Synthetic(1);
    bool failed = false;
    for (int number = 1; number <= 200 && !failed; ++number) {
      failed = !recorder->OnRefresh(number, Screen{refresh.pixels.data(), refresh.dac.data()});
    }
    EXPECT_EQ(failed, c.failsDuringTheShow);
    EXPECT_FALSE(recorder->Finish()) << "a recording that failed at a refresh stays failed";
    EXPECT_NE(recorder->Problem().find("recording into " + path + " failed: ffmpeg"),
              std::string::npos)
        << recorder->Problem();
    EXPECT_NE(recorder->Problem().find(c.said), std::string::npos) << recorder->Problem();
    EXPECT_TRUE(Listing(out).empty());
  }
}

// A disk that fills up under ffmpeg, during the show or only as the file is completed: a small
// tmpfs, mounted in a mount namespace of a child process of its own, so that nothing outside
// sees it.
TEST_F(RecorderTest, AFullDiskIsAFailureAndLeavesNoFile) {
  SKIP_WITHOUT_FFMPEG();
  for (int refreshes : {40, 5}) {
    SCOPED_TRACE(refreshes);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      auto say = [&](const std::string& text) {
        (void)!write(report[1], text.data(), text.size());
        _exit(0);
      };
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", directory_.c_str(), "tmpfs", 0, "size=256k") != 0) {
        say("skip");
      }
      const std::string problem = RecordSynthetic(In("show.mkv"), {640, 480}, refreshes);
      say(problem + "\nfiles left: " + std::to_string(Listing(directory_).size()));
    }
    close(report[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(report[0]);
    waitpid(child, nullptr, 0);
    if (text == "skip") GTEST_SKIP() << "no mount namespace here (needs root)";
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    EXPECT_NE(text.find("files left: 0"), std::string::npos) << text;
  }
}

// SIGTERM and SIGHUP end the program through its normal end: the recording is completed up to
// the last refresh and takes its name. Ctrl+C before them, sent to the terminal's whole process
// group, is only a key press for the show and does not reach ffmpeg.
TEST_F(RecorderTest, EndSignalsCompleteTheRecording) {
  SKIP_WITHOUT_FFMPEG();
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string video = In("show.mkv");
    const std::string count = In("count");
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(started[0]);
      setpgid(0, 0);  // the group of a terminal's foreground job
      static auto host = MakeHeadlessHost();
      UseHost(host.get());
      std::string problem;
      static std::unique_ptr<RefreshSink> recorder = MakeRecorder(video, {320, 240}, problem);
      if (recorder == nullptr) _exit(99);
      // Counts the refreshes and writes the count into a file when the program ends.
      static RefreshRecorder counter;
      counter.Record({.screens = false});
      counter.onFinish = [count] { std::ofstream(count) << counter.numbers.size(); };
      AddRefreshSink(recorder.get());
      AddRefreshSink(&counter);
      try {
        InitDisplayLayer();
        SetGraphicsMode();
        for (int frame = 0;; ++frame) {
          for (int i = 0; i < PageBytes; ++i) DisplayPage[i] = static_cast<std::uint8_t>(i + frame);
          WaitRetrace();
          // Recording, with the signals taken as the program takes them.
          if (frame == 0 && (write(started[1], "r", 1) != 1 || close(started[1]) != 0)) _exit(98);
        }
      } catch (const ShowStopped& stop) {
        // As the program ends a stopped show: every output finished.
        const bool finished = recorder->Finish() && counter.Finish();
        _exit(finished ? stop.exitCode : 1);
      }
    }
    close(started[1]);
    pollfd recording = {started[0], POLLIN, 0};
    char byte = 0;
    const int limit = static_cast<int>(std::chrono::milliseconds(Deadline).count());
    EXPECT_TRUE(poll(&recording, 1, limit) == 1 && read(started[0], &byte, 1) == 1);
    close(started[0]);
    kill(-child, SIGINT);
    // Time for a SIGINT that did reach ffmpeg to end it, so that the recording shows it.
    usleep(100 * 1000);
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    long long refreshes = 0;
    std::ifstream(count) >> refreshes;
    EXPECT_GT(refreshes, 0);
    EXPECT_EQ(ProbeVideo(video).pts.size(), static_cast<std::size_t>(refreshes));
    fs::remove(video);
  }
}

// What cannot work is found before the show starts: one line, exit code 2, and nothing written;
// the usage after it for the command line's faults, not for the file's or ffmpeg's.
TEST_F(RecorderTest, TheProgramRefusesWhatCannotBeRecorded) {
  SKIP_WITHOUT_FFMPEG();
  fs::create_directories(directory_ / "folder.mp4");
  fs::create_directories(directory_ / "empty");
  struct Case {
    std::vector<std::string> arguments;
    std::string path;  // PATH for the run, when not empty
    const char* said;
    bool usage = true;
  };
  const std::string noFfmpeg = (directory_ / "empty").string();
  const Case cases[] = {
      {{"--record", In("show.avi")}, "", "the name must end in .mp4, .mkv, .webm, .gif or .webp"},
      {{"--record", In("show")}, "", "the name must end in .mp4, .mkv, .webm, .gif or .webp"},
      {{"--record", In("missing/show.mp4")}, "", "No such file or directory", false},
      {{"--record", In("folder.mp4")}, "", "it is a directory", false},
      {{"--record", "/proc/show.mp4"}, "", "cannot write /proc/show.mp4", false},
      {{"--record", In("show.mp4")}, noFfmpeg, "no ffmpeg program on PATH", false},
      {{"--record", In("show.mp4"), "--record-size", "1000x700"},
       "",
       "bad value for --record-size"},
      {{"--record", In("show.mp4"), "--record-size", "1284x963"},
       "",
       "bad value for --record-size"},
      {{"--record", In("show.mp4"), "--record-size", "312x234"}, "", "bad value for --record-size"},
      {{"--record", In("show.mp4"), "--record-size", "4000x3000"},
       "",
       "bad value for --record-size"},
      {{"--record", In("show.mp4"), "--record-size", "1280"}, "", "bad value for --record-size"},
      {{"--record-size", "640x480"}, "", "--record-size needs --record"},
      {{"--record", In("show.gif"), "--record-rate", "60"}, "", "an animation keeps the show's"},
      {{"--record", In("show.mkv"), "--record-size", "upload"}, "", "it is for .mp4 and .webm"},
      {{"--record", In("show.mp4"), "--record-rate", "71"}, "", "bad value for --record-rate"},
      {{"--record-rate", "60"}, "", "--record-rate needs --record"},
      {{"--record", In("show.gif"), "--record-filter", "crt"},
       "",
       "with the crt filter: it makes colours a .gif cannot hold"},
      {{"--record", In("show.mp4"), "--record-size", "upload", "--record-filter", "nearest"},
       "",
       "at the upload size with the nearest filter"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--headless"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(arguments.back());
    Launch launch;
    if (!c.path.empty()) launch.environment = {"PATH=" + c.path};
    const ProgramRun result = RunProgram(arguments, launch);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("usage: bowaluret") != std::string::npos, c.usage) << result.err;
    EXPECT_EQ(Listing(directory_).size(), 2u) << "nothing written";
  }
}

// Integer's border is black; where the first refresh shows 256 colours and none of them black,
// the GIF's table has no room for it, and the border takes the darkest of them.
TEST_F(RecorderTest, AGifWithoutRoomForBlackBordersInTheDarkestColour) {
  SKIP_WITHOUT_FFMPEG();
  Refresh refresh;
  for (int i = 0; i < 256; ++i) {
    refresh.dac[3 * i] = static_cast<std::uint8_t>(i % 64);
    refresh.dac[3 * i + 1] = static_cast<std::uint8_t>(i / 64 + 1);
  }
  for (int i = 0; i < PageBytes; ++i) refresh.pixels[i] = static_cast<std::uint8_t>(i);
  std::string problem;
  std::unique_ptr<RefreshSink> writer =
      MakeRecorder(In("full.gif"), {640, 480, false, 0, ScaleFilter::Integer}, problem);
  ASSERT_NE(writer, nullptr) << problem;
  ASSERT_TRUE(writer->OnRefresh(1, Screen{refresh.pixels.data(), refresh.dac.data()}));
  ASSERT_TRUE(writer->Finish()) << writer->Problem();
  std::string expected = Scaled(refresh, 640, 480, ScaleFilter::Integer);
  // The picture is 640 × 400, the border the 40 rows above and below it.
  const char darkest[3] = {0, static_cast<char>(ExpandComponent(1)), 0};
  for (std::size_t at = 0; at < expected.size(); at += 3) {
    const std::size_t y = at / (3 * 640);
    if (y < 40 || y >= 440) expected.replace(at, 3, darkest, 3);
  }
  EXPECT_TRUE(Decode(In("full.gif"), 640, 480) == expected);
}

// A recording in the look of the window holds the very picture that F12 and --still save of the
// same refresh.
TEST_F(RecorderTest, TheProgramRecordsTheLookOfItsScreenshots) {
  SKIP_WITHOUT_FFMPEG();
  const std::string video = In("crt.mkv");
  const std::string still = In("crt.png");
  const ProgramRun recorded =
      RunProgram({"--headless", "--seed", "7", "--to", "r40", "--record", video, "--record-filter",
                  "crt", "--record-size", "1280x960"});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  const ProgramRun shot = RunProgram({"--seed", "7", "--still", "r40", still, "--filter", "crt"});
  ASSERT_EQ(shot.exitCode, 0) << shot.err;
  const std::string frames = Decode(video, 1280, 960);
  const std::size_t frameBytes = std::size_t(3) * 1280 * 960;
  ASSERT_EQ(frames.size(), 40 * frameBytes);
  EXPECT_TRUE(frames.substr(39 * frameBytes) == Decode(still, 1280, 960));
}

// The length of a file in seconds, as ffprobe reads its container.
double Duration(const std::string& path) {
  const ProgramRun result = RunCommand(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  return result.out.empty() ? -1 : std::stod(result.out);
}

// A headless run of the whole show: the recording has a frame for every refresh, and the
// lossless one holds exactly the frames of --frames. The GIF holds every second refresh, a
// frame that shows what the one before showed merged into it, each at the hundredth nearest its
// true time, and it lasts as long as the show. A run that gives no refresh has nothing to
// record, and says so.
TEST_F(RecorderTest, TheProgramRecordsEveryRefresh) {
  SKIP_WITHOUT_FFMPEG();
  for (const char* name : {"show.mkv", "show.mp4", "show.gif"}) {
    SCOPED_TRACE(name);
    const std::string frames = In("frames");
    fs::remove_all(frames);
    const ProgramRun result = RunProgram({"--headless", "--seed", "7", "--frames", frames,
                                          "--record", In(name), "--record-size", "320x240"});
    std::size_t refreshes = Listing(frames).size() - 1;  // and scenes.tsv
    if (refreshes == 0) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_NE(result.err.find("no refresh was shown"), std::string::npos) << result.err;
      EXPECT_FALSE(fs::exists(In(name)));
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string pngs = RunCommand({"ffmpeg", "-v", "error", "-i", frames + "/%06d.png", "-f",
                                         "rawvideo", "-pix_fmt", "rgb24", "pipe:1"})
                                 .out;
    ASSERT_EQ(pngs.size(), refreshes * 3 * PageBytes);
    const std::size_t frameBytes = 3 * PageBytes;
    if (std::string(name) == "show.gif") {
      std::string expected;
      std::vector<long long> starts;
      for (std::size_t k = 0; 2 * k < refreshes; ++k) {
        const std::string frame = pngs.substr(2 * k * frameBytes, frameBytes);
        if (expected.size() >= frameBytes &&
            expected.compare(expected.size() - frameBytes, frameBytes, frame) == 0) {
          continue;
        }
        expected += frame;
        starts.push_back(std::llround(k * 2 * 179600.0 / 125875));
      }
      EXPECT_TRUE(Decode(In(name), ScreenWidth, ScreenHeight) == expected);
      EXPECT_EQ(ProbeVideo(In(name)).pts, starts);
      const double length = std::llround((refreshes + 1) / 2 * 2 * 179600.0 / 125875) / 100.0;
      EXPECT_NEAR(Duration(In(name)), length, 0.005);
      continue;
    }
    EXPECT_EQ(ProbeVideo(In(name)).pts.size(), refreshes);
    if (std::string(name) == "show.mkv") {
      EXPECT_TRUE(Decode(In(name), ScreenWidth, ScreenHeight) == pngs);
    }
  }
}

}  // namespace
