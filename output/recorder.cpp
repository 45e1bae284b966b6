// The recorder: each refresh as a raw frame on the standard input of an ffmpeg process, which
// encodes it: for an .mp4 and a .webm already scaled here, as 4:2:0 YUV; for the lossless .mkv
// as the 320 × 200 RGB screen, which ffmpeg scales, or in a look asked for as RGB scaled here.
// ffmpeg is started with an argument vector, never through a shell. The animations have
// writers of their own.
#include "output/recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "output/colours.h"
#include "output/gif_writer.h"
#include "output/output_file.h"
#include "output/repeat_check.h"
#include "output/scaler.h"
#include "output/webp_writer.h"
#include "output/worker_pool.h"

extern char** environ;

namespace {

constexpr const char* RefreshRate = "125875/1796";

enum class Container { Mp4, Mkv, Webm, Gif, Webp };

bool ContainerOf(const std::string& path, Container& container) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "mp4") {
    container = Container::Mp4;
  } else if (extension == "mkv") {
    container = Container::Mkv;
  } else if (extension == "webm") {
    container = Container::Webm;
  } else if (extension == "gif") {
    container = Container::Gif;
  } else if (extension == "webp") {
    container = Container::Webp;
  } else {
    return false;
  }
  return true;
}

std::string Size(int width, int height) {
  return std::to_string(width) + ":" + std::to_string(height);
}

// The lossless recording takes the nearest neighbour, so that every pixel keeps one of the
// show's colours exactly.
std::string Filters(int width, int height) {
  return "scale=" + Size(width, height) + ":flags=neighbor";
}

std::uint8_t Mean(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>((a + b + 1) >> 1);
}

// To the nearest whole number, a half up, as std::lround rounds: Y, Cb and Cr lie within 16 to
// 240, where adding a half is exact, so that truncating the sum rounds.
std::uint8_t Studio(double v) {
  return static_cast<std::uint8_t>(static_cast<int>(v + 0.5));
}

// A colour as shown, in the BT.709 colours of studio range; the sharp frames convert the 256 of
// the palette, a look asked for every pixel.
struct StudioColour {
  std::uint8_t y;
  std::uint8_t cb;
  std::uint8_t cr;
};

inline StudioColour ToStudio(int r, int g, int b) {
  // Y from 16 in 219 steps, Cb and Cr about 128 in 224 over the ranges of B − Y and R − Y
  // (1.8556 and 1.5748 times 255). Each scale is one factor: for every 8-bit colour the values
  // are those of dividing in turn, and a frame's pixels convert several times as fast.
  constexpr double Luma = 219.0 / 255;
  constexpr double Blue = 224 / (1.8556 * 255);
  constexpr double Red = 224 / (1.5748 * 255);
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {Studio(16 + y * Luma), Studio(128 + (b - y) * Blue), Studio(128 + (r - y) * Red)};
}

// The frames of an .mp4, made here: sharp pixels as the window shows them (every screen pixel a
// whole block of device pixels by the nearest neighbour, then one smooth scale to the size
// asked for, blending only along the blocks' edges), in the BT.709 colours of studio range,
// chroma at half width and height. ffmpeg then only encodes: scaling in ffmpeg's one filter
// thread took longer than the encoding itself.
//
// With even blocks the screen is scaled by the nearest neighbour onto half the width and height,
// the chroma's own grid, and each of those pixels is a 2 × 2 block of luma: no pixel's edge
// falls inside a chroma sample, so no colour bleeds across one.
class SharpYuvFrames {
 public:
  SharpYuvFrames(int width, int height, bool evenBlocks)
      : width_(width),
        height_(height),
        even_(evenBlocks),
        scaler_(evenBlocks ? width / 2 : width, evenBlocks ? height / 2 : height,
                evenBlocks ? ScaleFilter::Nearest : ScaleFilter::Sharp, 1),
        rows_(ScaleTaps(ScreenHeight, height / 2, ScaleFilter::Nearest)),
        lumaLines_(std::size_t(ScreenHeight) * width),
        blueLines_(std::size_t(ScreenHeight) * (width / 2)),
        redLines_(std::size_t(ScreenHeight) * (width / 2)),
        fullBlue_(width),
        fullRed_(width),
        rowA_(width / 2),
        rowB_(width / 2),
        frame_(std::size_t(width) * height * 3 / 2) {}

  // The refresh as one frame: the luma plane, then the blue and the red chroma planes.
  const std::vector<std::uint8_t>& Frame(const Screen& screen) {
    if (repeats_.Repeats(screen)) return frame_;
    ConvertPalette(screen.palette);
    if (even_) return EvenBlocks(screen.pixels);
    ScaleLines(screen.pixels);
    const int chromaWidth = width_ / 2;
    std::uint8_t* luma = frame_.data();
    std::uint8_t* blue = luma + std::size_t(width_) * height_;
    std::uint8_t* red = blue + std::size_t(chromaWidth) * (height_ / 2);
    for (int y = 0; y < height_; ++y) {
      scaler_.Down(lumaLines_.data(), width_, y, luma + std::size_t(y) * width_);
    }
    // A chroma row is the mean of two output rows.
    std::uint8_t* upper = rowA_.data();
    std::uint8_t* lower = rowB_.data();
    for (int y = 0; y < height_ / 2; ++y) {
      for (auto [lines, plane] : {std::pair{blueLines_.data(), blue}, {redLines_.data(), red}}) {
        scaler_.Down(lines, chromaWidth, 2 * y, upper);
        scaler_.Down(lines, chromaWidth, 2 * y + 1, lower);
        std::uint8_t* out = plane + std::size_t(y) * chromaWidth;
        for (int x = 0; x < chromaWidth; ++x) out[x] = Mean(upper[x], lower[x]);
      }
    }
    return frame_;
  }

 private:
  const std::vector<std::uint8_t>& EvenBlocks(const std::uint8_t* pixels) {
    const int half = width_ / 2;
    std::uint8_t* luma = frame_.data();
    std::uint8_t* blue = luma + std::size_t(width_) * height_;
    std::uint8_t* red = blue + std::size_t(half) * (height_ / 2);
    std::uint8_t line[ScreenWidth];
    std::vector<std::uint8_t>& across = fullBlue_;  // a line of the half width
    for (int y = 0; y < height_ / 2; ++y) {
      const std::uint8_t* indices = pixels + std::size_t(rows_[y].a) * ScreenWidth;
      for (auto [table, plane] : {std::pair{blue_, blue}, {red_, red}}) {
        for (int x = 0; x < ScreenWidth; ++x) line[x] = table[indices[x]];
        scaler_.Across(line, plane + std::size_t(y) * half);
      }
      for (int x = 0; x < ScreenWidth; ++x) line[x] = luma_[indices[x]];
      scaler_.Across(line, across.data());
      std::uint8_t* upper = luma + std::size_t(2 * y) * width_;
      for (int x = 0; x < half; ++x) upper[2 * x] = upper[2 * x + 1] = across[x];
      std::memcpy(upper + width_, upper, width_);
    }
    return frame_;
  }

  // The 256 colours as shown, in Y, Cb and Cr.
  void ConvertPalette(const std::uint8_t* dac) {
    std::uint8_t rgb[768];
    ExpandPalette(dac, rgb);
    for (int i = 0; i < 256; ++i) {
      const StudioColour colour = ToStudio(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
      luma_[i] = colour.y;
      blue_[i] = colour.cb;
      red_[i] = colour.cr;
    }
  }

  // Each row of the page scaled across once: its colours as Y, Cb and Cr, each of those
  // scaled to the full width, and the chroma then halved as the mean of two neighbouring
  // columns.
  void ScaleLines(const std::uint8_t* pixels) {
    const int chromaWidth = width_ / 2;
    std::uint8_t y[ScreenWidth], cb[ScreenWidth], cr[ScreenWidth];
    std::uint8_t* fullBlue = fullBlue_.data();
    std::uint8_t* fullRed = fullRed_.data();
    for (int row = 0; row < ScreenHeight; ++row) {
      const std::uint8_t* indices = pixels + row * ScreenWidth;
      for (int x = 0; x < ScreenWidth; ++x) {
        y[x] = luma_[indices[x]];
        cb[x] = blue_[indices[x]];
        cr[x] = red_[indices[x]];
      }
      scaler_.Across(y, &lumaLines_[std::size_t(row) * width_]);
      scaler_.Across(cb, fullBlue);
      scaler_.Across(cr, fullRed);
      std::uint8_t* blue = &blueLines_[std::size_t(row) * chromaWidth];
      std::uint8_t* red = &redLines_[std::size_t(row) * chromaWidth];
      for (int x = 0; x < chromaWidth; ++x) {
        blue[x] = Mean(fullBlue[2 * x], fullBlue[2 * x + 1]);
        red[x] = Mean(fullRed[2 * x], fullRed[2 * x + 1]);
      }
    }
  }

  int width_;
  int height_;
  bool even_;
  Scaler scaler_;               // its pieces scale the three planes
  std::vector<ScaleTap> rows_;  // with even blocks, the screen's row of each chroma row
  std::uint8_t luma_[256] = {};
  std::uint8_t blue_[256] = {};
  std::uint8_t red_[256] = {};
  std::vector<std::uint8_t> lumaLines_;
  std::vector<std::uint8_t> blueLines_;
  std::vector<std::uint8_t> redLines_;
  std::vector<std::uint8_t> fullBlue_;
  std::vector<std::uint8_t> fullRed_;
  std::vector<std::uint8_t> rowA_;
  std::vector<std::uint8_t> rowB_;
  std::vector<std::uint8_t> frame_;
  RepeatCheck repeats_;
};

// Bytes of 8-bit red, green and blue and a fourth that is not shown, as ffmpeg's rgb0 reads
// them.
constexpr PixelLayout Rgb0 = {0, 8, 16, 0};

// The frames in a look asked for: the screen as the scaler draws it with that filter at the
// recording's size, as RGB for the .mkv; for an .mp4 and a .webm every pixel then in Y, Cb and
// Cr as the sharp frames' colours are, each chroma sample the mean of two columns and then of two
// rows, as theirs is. Every row is drawn and converted on its own, so the frame is made in bands
// of rows side by side, a band a thread of the pool; a band holds whole pairs of rows, the two of
// a chroma row.
class FilteredFrames {
 public:
  FilteredFrames(int width, int height, ScaleFilter filter, bool yuv)
      : width_(width),
        height_(height),
        yuv_(yuv),
        scaler_(width, height, filter, 4),
        rgb_(std::size_t(width) * height * 4),
        frame_(yuv ? std::size_t(width) * height * 3 / 2 : 0),
        bands_(std::min(pool_.Threads(), height / 2)),
        chroma_(bands_, std::vector<std::uint8_t>(std::size_t(width) * 3)),
        job_([this](int band) { Band(band); }) {}

  const std::vector<std::uint8_t>& Frame(const Screen& screen) {
    if (repeats_.Repeats(screen)) return yuv_ ? frame_ : rgb_;
    std::uint32_t colours[256];
    PackColours(screen.palette, Rgb0, colours);
    scaler_.Lines(screen.pixels, reinterpret_cast<const std::uint8_t*>(colours));
    pool_.Run(bands_, job_);
    return yuv_ ? frame_ : rgb_;
  }

 private:
  // The band's rows drawn, and for 4:2:0 converted.
  void Band(int band) {
    const int pairs = height_ / 2;
    const int first = 2 * (band * pairs / bands_);
    const int last = 2 * ((band + 1) * pairs / bands_);
    scaler_.DrawRows(first, last, rgb_.data(), std::ptrdiff_t(width_) * 4);
    if (!yuv_) return;
    const int width = width_;
    const int half = width / 2;
    std::uint8_t* luma = frame_.data();
    std::uint8_t* blue = luma + std::size_t(width) * height_;
    std::uint8_t* red = blue + std::size_t(half) * pairs;
    // The chroma of a row at the full width, and of the upper row of a pair at half width.
    std::uint8_t* rowBlue = chroma_[band].data();
    std::uint8_t* rowRed = rowBlue + width;
    std::uint8_t* upperBlue = rowRed + width;
    std::uint8_t* upperRed = upperBlue + half;
    for (int y = first; y < last; ++y) {
      const std::uint8_t* pixel = &rgb_[std::size_t(y) * width * 4];
      std::uint8_t* lumaRow = luma + std::size_t(y) * width;
      for (int x = 0; x < width; ++x) {
        const StudioColour colour = ToStudio(pixel[4 * x], pixel[4 * x + 1], pixel[4 * x + 2]);
        lumaRow[x] = colour.y;
        rowBlue[x] = colour.cb;
        rowRed[x] = colour.cr;
      }
      std::uint8_t* blueRow = blue + std::size_t(y / 2) * half;
      std::uint8_t* redRow = red + std::size_t(y / 2) * half;
      for (int x = 0; x < half; ++x) {
        const std::uint8_t cb = Mean(rowBlue[2 * x], rowBlue[2 * x + 1]);
        const std::uint8_t cr = Mean(rowRed[2 * x], rowRed[2 * x + 1]);
        if (y % 2 == 0) {
          upperBlue[x] = cb;
          upperRed[x] = cr;
        } else {
          blueRow[x] = Mean(upperBlue[x], cb);
          redRow[x] = Mean(upperRed[x], cr);
        }
      }
    }
  }

  int width_;
  int height_;
  bool yuv_;
  Scaler scaler_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> frame_;  // the YUV frame
  WorkerPool pool_;
  int bands_;
  std::vector<std::vector<std::uint8_t>> chroma_;  // each band's rows of chroma
  std::function<void(int)> job_;
  RepeatCheck repeats_;
};

// `filtered`: the frames come in a look asked for, scaled here.
std::vector<std::string> FfmpegArguments(Container container, int width, int height, int rate,
                                         bool filtered, const std::string& output) {
  std::vector<std::string> arguments = {"ffmpeg"};
  auto add = [&arguments](std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  // -xerror: without it ffmpeg ends with status 0 even when the disk filled up under it.
  add({"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-xerror"});
  // The refreshes come as raw frames on its standard input: scaled 4:2:0 YUV for an .mp4 and a
  // .webm, for the .mkv the 320 × 200 RGB screen, or in a look asked for RGB already scaled.
  const bool screen = container == Container::Mkv && !filtered;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (screen) {
    add({"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", "320x200"});
  } else if (container == Container::Mkv) {
    add({"-f", "rawvideo", "-pixel_format", "rgb0", "-video_size", size});
  } else {
    add({"-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size});
  }
  add({"-framerate", rate == 0 ? RefreshRate : std::to_string(rate), "-i", "pipe:0"});
  // Every frame given is one frame of the file: none doubled, none dropped.
  add({"-fps_mode", "passthrough"});
  if (screen) add({"-vf", Filters(width, height)});
  if (container != Container::Mkv) {
    add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
  }
  switch (container) {
    case Container::Mp4:
      // H.264 High in 4:2:0 with the index in front: what every player and browser takes. The
      // track counts time in 1/125875 s, so that each frame lasts exactly 1796 of its units.
      // The superfast preset keeps the show's block pixels sharp at this quality and encodes
      // the flames' noise three times as fast as veryfast, whose lookahead runs on one thread;
      // the lookahead of 10 frames brings back most of the size that the preset gives away.
      add({"-c:v", "libx264", "-preset", "superfast", "-crf", "18", "-profile:v", "high"});
      add({"-video_track_timescale", rate == 0 ? "125875" : std::to_string(rate), "-movflags",
           "+faststart", "-f", "mp4"});
      break;
    case Container::Webm:
      // VP9 for pages, at constant quality, in four tile columns (at 1280 pixels the most there
      // are) coded side by side on the encoder's threads. The realtime deadline at speed 8 is the
      // fastest: speeds 7 to 5 take a third longer and more, the good deadline seven times as
      // long. Tuned for screen content the encoder keeps the block pixels' edges at a fifth
      // fewer bytes; at crf 26 the file is smaller than the .mp4 and closer to the frames.
      // WebM counts time in milliseconds; the stream keeps the exact rate.
      add({"-c:v", "libvpx-vp9", "-crf", "26", "-b:v", "0", "-deadline", "realtime", "-cpu-used",
           "8", "-tune-content", "screen"});
      add({"-row-mt", "1", "-tile-columns", "2", "-threads", "8", "-f", "webm"});
      break;
    case Container::Mkv:
      // In 16 slices, which the encoder's threads code side by side.
      add({"-c:v", "ffv1", "-level", "3", "-slices", "16", "-pix_fmt", "bgr0", "-f", "matroska"});
      break;
    case Container::Gif:
    case Container::Webp:
      break;
  }
  // The output always as a file: a name such as "-y" or "x|y" is a name and nothing else.
  add({"-y", "file:" + output});
  return arguments;
}

// Once an end signal has come, an encoder that takes none of a frame for this long has stalled.
constexpr auto StallTime = std::chrono::seconds(3);

// A file this small holds no recording: ffmpeg ended without writing one.
constexpr off_t SmallestRecording = 256;

// How a frame went to the encoder.
enum class Sent { Whole, Broken, Stalled };

// The frame whole into the encoder's input (`fd`, which does not block), waiting while it is
// full. The first end signal lets the frame go out whole while the encoder takes it; one that has
// taken nothing for StallTime since, or before, has stalled, and a second end signal does not
// wait either.
Sent WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  auto taken = std::chrono::steady_clock::now();  // when the encoder last took bytes
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      taken = std::chrono::steady_clock::now();
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return Sent::Broken;
    const int signals = EndSignalsArrived();
    if (signals > 1 || (signals == 1 && std::chrono::steady_clock::now() - taken >= StallTime)) {
      return Sent::Stalled;
    }
    pollfd room = {fd, POLLOUT, 0};
    poll(&room, 1, 100);
  }
  return Sent::Whole;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) {
    return "ffmpeg ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
  return "ffmpeg ended";
}

class Recorder final : public RefreshSink {
 public:
  Recorder(std::string path, Container container, const RecordSettings& settings)
      : path_(std::move(path)), container_(container), rate_(settings.rate), frame_(PageBytes * 3) {
    if (settings.filter) {
      filtered_ = std::make_unique<FilteredFrames>(settings.width, settings.height,
                                                   *settings.filter, container != Container::Mkv);
    } else if (container != Container::Mkv) {
      sharp_ =
          std::make_unique<SharpYuvFrames>(settings.width, settings.height, settings.evenBlocks);
    }
  }

  ~Recorder() override {
    Kill();
    if (log_ != nullptr) std::fclose(log_);
  }

  // The temporary file beside the target, then ffmpeg writing into it.
  bool Start(int width, int height, std::string& problem) {
    if (!file_.Create(path_)) {
      problem = file_.Problem();
      return false;
    }

    log_ = std::tmpfile();
    int input[2];
    if (log_ == nullptr || pipe2(input, O_CLOEXEC) != 0) {
      problem = std::string("cannot start ffmpeg: ") + std::strerror(errno);
      return false;
    }
    fcntl(fileno(log_), F_SETFD, FD_CLOEXEC);

    const std::vector<std::string> arguments =
        FfmpegArguments(container_, width, height, rate_, filtered_ != nullptr, file_.Temporary());
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(log_), 2);
    // ffmpeg gets a process group of its own: Ctrl+C in the terminal is a key of the show, and
    // must not stop the recording. It ends when its input does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // posix_spawnp looks for ffmpeg on PATH as the shell does; as the recorder is made before
    // the show, a missing one is reported before the show too.
    const int error = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (error != 0) {
      pid_ = 0;
      close(input[1]);
      problem = error == ENOENT ? "cannot record into " + path_ +
                                      ": no ffmpeg program on PATH (Debian: apt-get install ffmpeg)"
                                : std::string("cannot start ffmpeg: ") + std::strerror(error);
      return false;
    }
    input_ = input[1];
    // Room for a few frames in the pipe: a show in a window rides over the encoder's uneven pace.
    // Writes into it never block, so that a signal is heard while it is full.
    fcntl(input_, F_SETPIPE_SZ, 1 << 20);
    fcntl(input_, F_SETFL, O_NONBLOCK);
    return true;
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (file_.Failed()) return false;
    if (first_ < 0) first_ = number;
    // At a rate of its own, frame k shows the refresh that is on the screen at k / rate s, so
    // a refresh is one frame or none: the refreshes come faster than the frames.
    if (rate_ != 0 && RefreshOf(frames_) != number - first_) return true;
    const std::vector<std::uint8_t>& frame = filtered_ ? filtered_->Frame(screen)
                                             : sharp_  ? sharp_->Frame(screen)
                                                       : Rgb(screen);
    switch (WriteAll(input_, frame.data(), frame.size())) {
      case Sent::Whole:
        break;
      case Sent::Broken:
        return Fail(Describe(Stop()));
      case Sent::Stalled:
        // The signal ends the run as it would have at the next refresh.
        Kill();
        Fail("ffmpeg took no more frames, and was stopped at the signal");
        StopShow(128 + LastEndSignal());
    }
    ++frames_;
    return true;
  }

  bool Finish() override {
    if (file_.Failed()) return false;  // failed at a refresh
    if (frames_ == 0) {
      Kill();
      return file_.Fail("no refresh was shown, so nothing was recorded into " + path_);
    }
    const int status = Stop();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(Describe(status));
    struct stat written = {};
    if (stat(file_.Temporary().c_str(), &written) != 0 || written.st_size < SmallestRecording) {
      return Fail("ffmpeg ended without writing it (" + std::to_string(written.st_size) +
                  " bytes)");
    }
    return file_.Commit();
  }

  void Abandon() override {
    Kill();
    file_.Abandon();
  }

  std::string Problem() const override { return file_.Problem(); }

 private:
  // The screen as 320 × 200 RGB, through a table of the 256 colours as shown.
  const std::vector<std::uint8_t>& Rgb(const Screen& screen) {
    std::uint8_t colours[256 * 3];
    ExpandPalette(screen.palette, colours);
    for (int i = 0; i < PageBytes; ++i) {
      std::memcpy(&frame_[3 * i], &colours[3 * screen.pixels[i]], 3);
    }
    return frame_;
  }

  // The refresh (counted from the first given) on the screen at frame k's time: frame k is at
  // k / rate s, refresh r from r × 1796 / 125875 s on.
  std::int64_t RefreshOf(std::int64_t frame) const { return frame * 125875 / (1796 * rate_); }

  // Closes ffmpeg's input, so that it completes the file, and waits for it; its wait status. The
  // first end signal lets it complete the file; a second one kills it, so that an encoder that
  // has stalled does not hold the program.
  int Stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    while (pid_ > 0) {
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_ || (ended < 0 && errno != EINTR)) {
        pid_ = 0;
      } else if (EndSignalsArrived() > 1) {
        status = Kill();
      } else {
        usleep(10 * 1000);
      }
    }
    return status;
  }

  // Ends ffmpeg at once, for a recording given up; its wait status.
  int Kill() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = 0;
    return status;
  }

  bool Fail(const std::string& reason) {
    return file_.Fail("recording into " + path_ + " failed: " + reason + FfmpegSaid());
  }

  // The first error ffmpeg wrote, if any.
  std::string FfmpegSaid() {
    if (log_ == nullptr) return "";
    std::rewind(log_);
    char line[512];
    while (std::fgets(line, sizeof line, log_) != nullptr) {
      std::string text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (!text.empty()) return ": " + text;
    }
    return "";
  }

  std::string path_;
  Container container_;
  OutputFile file_;  // the temporary file, which ffmpeg writes by its name
  std::FILE* log_ = nullptr;
  pid_t pid_ = 0;  // ffmpeg, 0 once it has ended
  int input_ = -1;
  int rate_;                 // frames a second; 0: every refresh
  std::int64_t first_ = -1;  // the first refresh given
  std::int64_t frames_ = 0;
  std::vector<std::uint8_t> frame_;           // the RGB screen
  std::unique_ptr<SharpYuvFrames> sharp_;     // the frames of an .mp4 and a .webm
  std::unique_ptr<FilteredFrames> filtered_;  // the frames in a look asked for
};

}  // namespace

bool RecordDefaultSize(const std::string& path, int& width, int& height) {
  Container container = Container::Mp4;
  if (!ContainerOf(path, container)) return false;
  switch (container) {
    case Container::Mp4:
    case Container::Webm:
      // Columns of 4 pixels and rows of 4 or 5, sharp: each column's edges on even columns.
      width = 1280;
      height = 960;
      break;
    case Container::Mkv:
      // The master: every pixel a whole block of 5 × 6.
      width = 1600;
      height = 1200;
      break;
    case Container::Gif:
    case Container::Webp:
      // For posting: as wide as a post's picture, each pixel 2 columns wide.
      width = 640;
      height = 480;
      break;
  }
  return true;
}

std::string RecordSettingsProblem(const std::string& path, const RecordSettings& settings) {
  Container container = Container::Mp4;
  int width = settings.width;
  int height = settings.height;
  if (!ContainerOf(path, container) || (width == 0 && !RecordDefaultSize(path, width, height))) {
    return "cannot record into " + path + ": the name must end in .mp4, .mkv, .webm, .gif or .webp";
  }
  if (!IsRecordSize(width, height)) {
    return "cannot record at " + std::to_string(width) + "x" + std::to_string(height) +
           ": not a 4:3 size with even sides from 320x240 to 3840x2880";
  }
  const bool animation = container == Container::Gif || container == Container::Webp;
  if (settings.rate != 0 && animation) {
    return "cannot record " + path +
           " at a rate of its own: an animation keeps the show's times (use .mp4, .mkv or "
           ".webm)";
  }
  if (settings.evenBlocks && (container != Container::Mp4 && container != Container::Webm)) {
    return "cannot record " + path + " at the upload size: it is for .mp4 and .webm";
  }
  if (settings.evenBlocks && settings.filter) {
    return "cannot record " + path + " at the upload size with the " +
           FilterName(*settings.filter) + " filter: its even blocks are a look of their own";
  }
  if (container == Container::Gif && settings.filter && *settings.filter != ScaleFilter::Nearest &&
      *settings.filter != ScaleFilter::Integer) {
    return "cannot record " + path + " with the " + FilterName(*settings.filter) +
           " filter: it makes colours a .gif cannot hold (use nearest or integer, or .mp4, "
           ".mkv, .webm or .webp)";
  }
  return "";
}

std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, const RecordSettings& settings,
                                          std::string& problem) {
  problem = RecordSettingsProblem(path, settings);
  if (!problem.empty()) return nullptr;
  Container container = Container::Mp4;
  ContainerOf(path, container);
  int width = settings.width;
  int height = settings.height;
  if (width == 0) RecordDefaultSize(path, width, height);
  problem = OutputTargetProblem(path);
  if (!problem.empty()) return nullptr;
  const ScaleFilter look = settings.filter.value_or(ScaleFilter::Nearest);
  if (container == Container::Gif) return MakeGifWriter(path, width, height, look, problem);
  if (container == Container::Webp) return MakeWebpWriter(path, width, height, look, problem);
  auto recorder = std::make_unique<Recorder>(
      path, container,
      RecordSettings{width, height, settings.evenBlocks, settings.rate, settings.filter});
  if (!recorder->Start(width, height, problem)) return nullptr;
  return recorder;
}
