// The recorder: each refresh as a raw RGB frame on the standard input of an ffmpeg process, which
// scales and encodes it. ffmpeg is started with an argument vector, never through a shell.
#include "display/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/png_writer.h"

extern char** environ;

namespace {

constexpr const char* RefreshRate = "125875/1796";
// A GIF counts time in hundredths of a second, and players stretch a frame shown for less than
// two of them to a tenth of a second. So a GIF keeps every second refresh, each for two periods,
// and plays at the show's true speed.
constexpr const char* GifRate = "125875/3592";

enum class Container { Mp4, Mkv, Gif };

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
  } else if (extension == "gif") {
    container = Container::Gif;
  } else {
    return false;
  }
  return true;
}

// The program as the shell would find it on PATH; empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = directories.find(':', start);
    const std::string directory = directories.substr(start, colon - start);
    const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
    struct stat status = {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

std::string Size(int width, int height) {
  return std::to_string(width) + ":" + std::to_string(height);
}

// Sharp pixels: every screen pixel first becomes a whole block of device pixels, by the nearest
// neighbour, at least as large as the size asked for; one smooth scale then brings the blocks to
// that size, blending only along their edges. The lossless and the GIF recordings take the
// nearest neighbour alone, so that every pixel keeps one of the show's colours exactly.
std::string Filters(Container container, int width, int height) {
  if (container == Container::Mkv) return "scale=" + Size(width, height) + ":flags=neighbor";
  if (container == Container::Gif) {
    // One palette a frame, made of that frame's own colours: a refresh shows at most 256.
    return "scale=" + Size(width, height) +
           ":flags=neighbor,split[a][b];"
           "[a]palettegen=max_colors=256:reserve_transparent=0:stats_mode=single[p];"
           "[b][p]paletteuse=new=1:dither=none";
  }
  const int across = (width + ScreenWidth - 1) / ScreenWidth;
  const int down = (height + ScreenHeight - 1) / ScreenHeight;
  return "scale=" + Size(across * ScreenWidth, down * ScreenHeight) +
         ":flags=neighbor,scale=" + Size(width, height) +
         ":flags=bilinear:out_color_matrix=bt709:out_range=tv,format=yuv420p";
}

std::vector<std::string> FfmpegArguments(Container container, int width, int height,
                                         const std::string& output) {
  std::vector<std::string> arguments = {"ffmpeg"};
  auto add = [&arguments](std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  // -xerror: without it ffmpeg ends with status 0 even when the disk filled up under it.
  add({"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-xerror"});
  // The refreshes come as raw 320 × 200 RGB frames on its standard input.
  add({"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", "320x200"});
  add({"-framerate", container == Container::Gif ? GifRate : RefreshRate, "-i", "pipe:0"});
  // Every frame given is one frame of the file: none doubled, none dropped.
  add({"-fps_mode", "passthrough", "-vf", Filters(container, width, height)});
  switch (container) {
    case Container::Mp4:
      // H.264 High in 4:2:0 with the index in front: what every player and browser takes. The
      // track counts time in 1/125875 s, so that each frame lasts exactly 1796 of its units.
      add({"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-profile:v", "high"});
      add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
      add({"-video_track_timescale", "125875", "-movflags", "+faststart", "-f", "mp4"});
      break;
    case Container::Mkv:
      add({"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"});
      break;
    case Container::Gif:
      add({"-c:v", "gif", "-f", "gif"});
      break;
  }
  // The output always as a file: a name such as "-y" or "x|y" is a name and nothing else.
  add({"-y", "file:" + output});
  return arguments;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;  // a signal for the show; the frame still goes out whole
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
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
  Recorder(std::string path, Container container)
      : path_(std::move(path)), container_(container), frame_(PageBytes * 3) {}

  ~Recorder() override {
    Stop();
    Discard();
    if (file_ >= 0) close(file_);
    if (log_ != nullptr) std::fclose(log_);
  }

  // The temporary file beside the target, then ffmpeg writing into it.
  bool Start(const std::string& program, int width, int height, std::string& problem) {
    std::string name = path_ + ".XXXXXX.part";
    file_ = mkostemps(name.data(), 5, O_CLOEXEC);
    if (file_ < 0) {
      problem = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    temporary_ = name;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(file_, 0666 & ~mask);

    log_ = std::tmpfile();
    int input[2];
    if (log_ == nullptr || pipe2(input, O_CLOEXEC) != 0) {
      problem = std::string("cannot start ffmpeg: ") + std::strerror(errno);
      return false;
    }
    fcntl(fileno(log_), F_SETFD, FD_CLOEXEC);

    const std::vector<std::string> arguments = FfmpegArguments(container_, width, height, name);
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
    const int error =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (error != 0) {
      pid_ = 0;
      close(input[1]);
      problem = "cannot start " + program + ": " + std::strerror(error);
      return false;
    }
    input_ = input[1];
    // Room for a few frames in the pipe: a show in a window rides over the encoder's uneven pace.
    fcntl(input_, F_SETPIPE_SZ, 1 << 20);
    return true;
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (pid_ == 0) return false;
    if (container_ == Container::Gif && number % 2 == 0) return true;
    std::uint8_t colours[256 * 3];
    ExpandPalette(screen.palette, colours);
    for (int i = 0; i < PageBytes; ++i) {
      std::memcpy(&frame_[3 * i], &colours[3 * screen.pixels[i]], 3);
    }
    if (!WriteAll(input_, frame_.data(), frame_.size())) return Fail(Describe(Stop()));
    ++frames_;
    return true;
  }

  bool Finish() override {
    if (pid_ == 0) return true;  // finished before, or failed and said so then
    const int status = Stop();
    if (frames_ == 0) {
      Discard();
      problem_ = "no refresh was shown, so nothing was recorded into " + path_;
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(Describe(status));
    if (fsync(file_) != 0) return Fail(std::strerror(errno));
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(std::strerror(errno));
    temporary_.clear();
    return true;
  }

  std::string Problem() const override { return problem_; }

 private:
  // Closes ffmpeg's input, so that it completes the file, and waits for it; its wait status.
  int Stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    if (pid_ > 0) {
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = 0;
    return status;
  }

  void Discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

  bool Fail(const std::string& reason) {
    Discard();
    problem_ = "recording into " + path_ + " failed: " + reason + FfmpegSaid();
    return false;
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
  std::string temporary_;
  int file_ = -1;
  std::FILE* log_ = nullptr;
  pid_t pid_ = 0;
  int input_ = -1;
  std::int64_t frames_ = 0;
  std::vector<std::uint8_t> frame_;
  std::string problem_;
};

}  // namespace

std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, int width, int height,
                                          std::string& problem) {
  Container container = Container::Mp4;
  if (!ContainerOf(path, container)) {
    problem = "cannot record into " + path + ": the name must end in .mp4, .mkv or .gif";
    return nullptr;
  }
  if (!IsRecordSize(width, height)) {
    problem = "cannot record at " + std::to_string(width) + "x" + std::to_string(height) +
              ": not a 4:3 size with even sides from 320x240 to 3840x2880";
    return nullptr;
  }
  const std::string program = FindProgram("ffmpeg");
  if (program.empty()) {
    problem = "cannot record into " + path +
              ": no ffmpeg program on PATH (Debian: apt-get install ffmpeg)";
    return nullptr;
  }
  struct stat status = {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    problem = "cannot record into " + path +
              (S_ISDIR(status.st_mode) ? ": it is a directory" : ": it is not a regular file");
    return nullptr;
  }
  auto recorder = std::make_unique<Recorder>(path, container);
  if (!recorder->Start(program, width, height, problem)) return nullptr;
  return recorder;
}
