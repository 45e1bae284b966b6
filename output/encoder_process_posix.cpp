// The encoder's process on POSIX systems: posix_spawnp, a pipe that never blocks, waitpid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "display/setup.h"
#include "output/encoder_process.h"

extern char** environ;

namespace {

// Once an end signal has come, an encoder that takes none of a frame for this long has stalled.
constexpr auto StallTime = std::chrono::seconds(3);

std::string Describe(int status) {
  if (WIFEXITED(status)) {
    return "ffmpeg ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
  return "ffmpeg ended";
}

EncoderEnd EndOf(int status) {
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, Describe(status)};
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

}  // namespace

struct EncoderProcess::Process {
  std::FILE* log = nullptr;
  pid_t pid = 0;  // ffmpeg, 0 once it has ended
  int input = -1;
};

EncoderProcess::EncoderProcess() : process_(std::make_unique<Process>()) {}

EncoderProcess::~EncoderProcess() {
  Kill();
  if (process_->log != nullptr) std::fclose(process_->log);
}

std::string EncoderProcess::Start(const std::vector<std::string>& arguments,
                                  const std::string& path) {
  Process& p = *process_;
  p.log = std::tmpfile();
  int input[2];
  if (p.log == nullptr || pipe2(input, O_CLOEXEC) != 0) {
    return std::string("cannot start ffmpeg: ") + std::strerror(errno);
  }
  fcntl(fileno(p.log), F_SETFD, FD_CLOEXEC);

  const int error = Spawn(arguments, input[0], fileno(p.log), p.pid);
  close(input[0]);
  if (error != 0) {
    p.pid = 0;
    close(input[1]);
    return error == ENOENT ? "cannot record into " + path +
                                 ": no ffmpeg program on PATH (Debian: apt-get install ffmpeg)"
                           : std::string("cannot start ffmpeg: ") + std::strerror(error);
  }
  p.input = input[1];
  // Room for a few frames in the pipe: a show in a window rides over the encoder's uneven pace.
  // Writes into it never block, so that a signal is heard while it is full.
  fcntl(p.input, F_SETPIPE_SZ, 1 << 20);
  fcntl(p.input, F_SETFL, O_NONBLOCK);
  return "";
}

Sent EncoderProcess::Write(const std::uint8_t* data, std::size_t size) {
  const int fd = process_->input;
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

EncoderEnd EncoderProcess::Stop() {
  Process& p = *process_;
  if (p.input >= 0) close(p.input);
  p.input = -1;
  int status = 0;
  while (p.pid > 0) {
    const pid_t ended = waitpid(p.pid, &status, WNOHANG);
    if (ended == p.pid || (ended < 0 && errno != EINTR)) {
      p.pid = 0;
    } else if (EndSignalsArrived() > 1) {
      return Kill();
    } else {
      usleep(10 * 1000);
    }
  }
  return EndOf(status);
}

EncoderEnd EncoderProcess::Kill() {
  Process& p = *process_;
  if (p.input >= 0) close(p.input);
  p.input = -1;
  int status = 0;
  if (p.pid > 0) {
    kill(p.pid, SIGKILL);
    while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  p.pid = 0;
  return EndOf(status);
}

std::string EncoderProcess::FirstMessage() const {
  std::FILE* log = process_->log;
  if (log == nullptr) return "";
  std::rewind(log);
  char line[512];
  while (std::fgets(line, sizeof line, log) != nullptr) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) return text;
  }
  return "";
}
