// The recorder: each refresh as a raw frame on the standard input of an ffmpeg process, which
// encodes it: for an .mp4 and a .webm as 4:2:0 YUV (output/recorder_yuv.h); for the lossless
// .mkv as the 320 × 200 RGB screen, which ffmpeg scales; in a look asked for as the frames of
// output/recorder_looks.h. ffmpeg is started with an argument vector (output/recorder_arguments.h),
// never through a shell. The animations have writers of their own; the format's row
// (output/formats.h) says which.
#include "output/recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "output/colours.h"
#include "output/gif_writer.h"
#include "output/output_file.h"
#include "output/recorder_arguments.h"
#include "output/recorder_looks.h"
#include "output/recorder_yuv.h"
#include "output/webp_writer.h"

extern char** environ;

namespace {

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

// ffmpeg started with `arguments`, reading `input` and writing its messages into `log`; 0, or
// the error that kept it from starting.
int Spawn(const std::vector<std::string>& arguments, int input, int log, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log, 2);
  // ffmpeg gets a process group of its own: Ctrl+C in the terminal is a key of the show, and
  // must not stop the recording. It ends when its input does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  // posix_spawnp looks for ffmpeg on PATH as the shell does; as the recorder is made before the
  // show, a missing one is reported before the show too.
  const int error = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

class Recorder final : public RefreshSink {
 public:
  Recorder(std::string path, const RecordFormat& format, const RecordSettings& settings)
      : path_(std::move(path)), format_(format), rate_(settings.rate), frame_(PageBytes * 3) {
    if (settings.filter) {
      filtered_ = std::make_unique<FilteredFrames>(settings.width, settings.height,
                                                   *settings.filter, format.yuv);
    } else if (format.yuv) {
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

    const int error = Spawn(
        FfmpegArguments(format_, width, height, rate_, filtered_ != nullptr, file_.Temporary()),
        input[0], fileno(log_), pid_);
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
  const RecordFormat& format_;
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

std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, const RecordSettings& settings,
                                          std::string& problem) {
  problem = RecordSettingsProblem(path, settings);
  if (!problem.empty()) return nullptr;
  const RecordFormat& format = *FindRecordFormat(path);
  const int width = settings.width == 0 ? format.width : settings.width;
  const int height = settings.width == 0 ? format.height : settings.height;
  problem = OutputTargetProblem(path);
  if (!problem.empty()) return nullptr;
  const ScaleFilter look = settings.filter.value_or(ScaleFilter::Nearest);
  switch (format.writer) {
    case RecordWriter::Gif:
      return MakeGifWriter(path, width, height, look, problem);
    case RecordWriter::Webp:
      return MakeWebpWriter(path, width, height, look, problem);
    case RecordWriter::Ffmpeg:
      break;
  }
  auto recorder = std::make_unique<Recorder>(
      path, format,
      RecordSettings{width, height, settings.evenBlocks, settings.rate, settings.filter});
  if (!recorder->Start(width, height, problem)) return nullptr;
  return recorder;
}
