// The console's signals on Windows: Ctrl+C and Ctrl+Break as the break key (SIGINT), whose
// handler the console calls on a thread of its own.
#include <windows.h>

#include <csignal>

#include "display/machine.h"
#include "display/signals.h"

namespace {

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  OnBreak(SIGINT);
  return TRUE;
}

}  // namespace

// Once: the console would call a handler as often as it was added.
void InstallBreakKeyHandler() {
  static const bool installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
  static_cast<void>(installed);
}
