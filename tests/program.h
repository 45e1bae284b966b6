// Runs the real program for a test and keeps what it printed and its exit code.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wait.h"

struct ProgramRun {
  int exitCode;  // 128 + the signal for a program killed by one
  std::string out;
  std::string err;
};

// The exit code of a program that the unprivileged user could not start.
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

// A run of the program that has started and not yet been waited for.
struct StartedProgram {
  pid_t pid;
  std::string outName;
  std::string errName;
};

// With `unprivileged`, a test run as root drops to the user nobody first, so that the
// permissions of files and folders count for the program as they do for a user. A
// `fileSizeLimit` in bytes is the program's RLIMIT_FSIZE (ulimit -f). A program that hangs is
// stopped by SIGALRM after five minutes rather than holding up the tests.
inline StartedProgram StartProgram(const std::vector<std::string>& arguments,
                                   bool unprivileged = false, rlim_t fileSizeLimit = 0) {
  char outName[] = "/tmp/bowaluret-test-out-XXXXXX";
  char errName[] = "/tmp/bowaluret-test-err-XXXXXX";
  const int outFile = mkstemp(outName);
  const int errFile = mkstemp(errName);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(outFile, 1);
    dup2(errFile, 2);
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(NotStarted);
    }
    if (fileSizeLimit != 0) {
      const rlimit limit = {fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(NotStarted);
    }
    alarm(300);
    std::vector<char*> argv{const_cast<char*>(BOWALURET_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(BOWALURET_BINARY, argv.data());
    _exit(NotStarted);
  }
  close(outFile);
  close(errFile);
  return StartedProgram{child, outName, errName};
}

// Waits for the program to end; what it printed and its exit code.
inline ProgramRun FinishProgram(const StartedProgram& started) {
  int status = 0;
  waitpid(started.pid, &status, 0);
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                 ReadWhole(started.outName), ReadWhole(started.errName)};
  unlink(started.outName.c_str());
  unlink(started.errName.c_str());
  return run;
}

inline ProgramRun RunProgram(const std::vector<std::string>& arguments, bool unprivileged = false,
                             rlim_t fileSizeLimit = 0) {
  return FinishProgram(StartProgram(arguments, unprivileged, fileSizeLimit));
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
