// The terminal's signals on POSIX systems: Ctrl+C (SIGINT) as the break key; SIGTERM and SIGHUP
// end the run.
#include <csignal>

#include "display/machine.h"
#include "display/signals.h"

void InstallBreakKeyHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnEnd;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}
