// The program's entry on POSIX systems.
#include <unistd.h>

#include <csignal>

#include "app/main.h"

namespace {

// A write that cannot go on shows as a failed write that names its file, never as a fatal signal:
// a file-size limit (EFBIG; ffmpeg inherits this) and a reader that went, a dying ffmpeg or X
// server (EPIPE).
void IgnoreWriteSignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace

bool ErrorsToTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

int main(int argc, char** argv) {
  IgnoreWriteSignals();
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
