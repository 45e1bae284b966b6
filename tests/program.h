// How the tests run programs, the real one above all, in the background or to their end, and
// read what they left.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wait.h"

struct ProgramRun {
  int exitCode;  // 128 + the signal for a program killed by one
  std::string out;
  std::string err;
};

// The exit code of a program that could not be started (the unprivileged user, a missing
// program).
constexpr int NotStarted = 127;

inline std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a program of that name is on PATH.
inline bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The recording tests need ffmpeg to encode and ffprobe to read the result back.
inline bool HaveFfmpeg() {
  return Installed("ffmpeg") && Installed("ffprobe");
}

// How a program is started, besides its arguments.
struct Launch {
  std::string directory = {};                 // its working directory, when not the test's
  std::vector<std::string> environment = {};  // NAME=VALUE settings for it alone
  // As root, drop to the user nobody first, so that the permissions of files and folders count
  // for the program as they do for a user.
  bool unprivileged = false;
  rlim_t fileSizeLimit = 0;  // in bytes, its RLIMIT_FSIZE (ulimit -f), when not 0
};

// Starts `command` (a path or a name found on PATH, then its arguments) in the background, its
// input /dev/null and its output in the files `out` and `err`. A program that hangs is stopped by
// SIGALRM after five minutes rather than holding up the tests.
inline pid_t Spawn(const std::vector<std::string>& command, const std::string& out,
                   const std::string& err, const Launch& launch = {}) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(NotStarted);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    for (const std::string& setting : launch.environment)
      putenv(const_cast<char*>(setting.c_str()));
    if (launch.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(NotStarted);
    }
    if (launch.fileSizeLimit != 0) {
      const rlimit limit = {launch.fileSizeLimit, launch.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(NotStarted);
    }
    alarm(300);
    execvp(argv[0], argv.data());
    _exit(NotStarted);
  }
  return child;
}

// The same in `directory`, with `environment` for it alone.
inline pid_t Spawn(const std::vector<std::string>& command, const std::string& directory,
                   const std::string& out, const std::string& err,
                   const std::vector<std::string>& environment = {}) {
  return Spawn(command, out, err, Launch{.directory = directory, .environment = environment});
}

// The exit code, 128 + the signal for a killed process, or -1 when it did not end in time (it is
// killed then).
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A run that has started and not yet been waited for, its output in two temporary files.
struct StartedProgram {
  pid_t pid;
  std::string outName;
  std::string errName;
};

inline StartedProgram StartCommand(const std::vector<std::string>& command,
                                   const Launch& launch = {}) {
  char outName[] = "/tmp/bowaluret-test-out-XXXXXX";
  char errName[] = "/tmp/bowaluret-test-err-XXXXXX";
  close(mkstemp(outName));
  close(mkstemp(errName));
  return StartedProgram{Spawn(command, outName, errName, launch), outName, errName};
}

// The program itself, with these arguments.
inline StartedProgram StartProgram(const std::vector<std::string>& arguments,
                                   const Launch& launch = {}) {
  std::vector<std::string> command{BOWALURET_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return StartCommand(command, launch);
}

// Waits for the run to end, for at most `limit` (it is killed then, and its exit code is -1); what
// it printed and its exit code. Without a limit, the five minutes of Spawn's alarm stop it.
inline ProgramRun FinishProgram(const StartedProgram& started,
                                std::chrono::milliseconds limit = std::chrono::minutes(10)) {
  ProgramRun run{WaitFor(started.pid, limit), ReadWhole(started.outName),
                 ReadWhole(started.errName)};
  unlink(started.outName.c_str());
  unlink(started.errName.c_str());
  return run;
}

inline ProgramRun RunCommand(const std::vector<std::string>& command, const Launch& launch = {}) {
  return FinishProgram(StartCommand(command, launch));
}

inline ProgramRun RunProgram(const std::vector<std::string>& arguments, const Launch& launch = {}) {
  return FinishProgram(StartProgram(arguments, launch));
}

// A fresh folder under /tmp that every user may enter, removed with all it holds at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    char name[] = "/tmp/bowaluret-test-XXXXXX";
    path_ = mkdtemp(name);
    chmod(path_.c_str(), 0755);
  }
  ~TemporaryFolder() {
    const std::string command = "chmod -R u+w '" + path_ + "' && rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0)
      std::fprintf(stderr, "cannot remove %s\n", path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// PATH with a folder in front, for as long as it lives: the programs there stand in for the
// system's.
class PathInFront {
 public:
  explicit PathInFront(const std::string& folder) {
    const char* path = std::getenv("PATH");
    saved_ = path != nullptr ? path : "/usr/bin:/bin";
    setenv("PATH", (folder + ":" + saved_).c_str(), 1);
  }
  ~PathInFront() { setenv("PATH", saved_.c_str(), 1); }
  PathInFront(const PathInFront&) = delete;
  PathInFront& operator=(const PathInFront&) = delete;

 private:
  std::string saved_;
};

// An executable shell script.
inline void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

// A stand-in for ffmpeg, in front of PATH while it lives, that takes a little of the first frame
// and then reads nothing more: the program's write into its full input waits.
class StalledEncoder {
 public:
  explicit StalledEncoder(const TemporaryFolder& folder)
      : bin_(folder / "bin"), took_(folder / "took"), pid_(folder / "pid"), path_(bin_) {
    std::filesystem::create_directory(bin_);
    WriteScript(bin_ + "/ffmpeg", "echo $$ > '" + pid_ + "'\nhead -c 1000 >/dev/null\ntouch '" +
                                      took_ + "'\nexec sleep 600");
  }
  // Until a run's encoder has taken its bytes; false after the deadline. Each run's is waited
  // for anew.
  bool WaitUntilTaken() {
    const bool taken = WaitForFile(took_);
    std::filesystem::remove(took_);
    return taken;
  }
  // The process id of the last run's encoder, 0 where it never started.
  pid_t Pid() const {
    long long pid = 0;
    std::ifstream(pid_) >> pid;
    return static_cast<pid_t>(pid);
  }

 private:
  std::string bin_;
  std::string took_;
  std::string pid_;
  PathInFront path_;
};
