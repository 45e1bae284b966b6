// The terminal's signals as the show takes them: Ctrl+C (SIGINT) is the break key, a key press
// and never an abort, where the show takes presses from the person; headless it stops the show
// as SIGTERM and SIGHUP do, whose outputs are then finished.
#include "display/signals.h"

#include <atomic>

#include "display/machine.h"
#include "display/setup.h"

namespace {

std::atomic<int> BreakPresses{0};
std::atomic<bool> BreakKeyPresses{true};
bool Taken = true;
std::atomic<int> EndSignal{0};
std::atomic<int> EndSignals{0};  // how many have come

}  // namespace

extern "C" void OnEnd(int signal) {
  EndSignal.store(signal);
  EndSignals.fetch_add(1);
}
extern "C" void OnBreak(int signal) {
  if (BreakKeyPresses.load()) {
    BreakPresses.fetch_add(1);
  } else {
    OnEnd(signal);
  }
}

void SetBreakKeyPresses(bool pressing) {
  BreakKeyPresses.store(pressing);
}

void SetSignalsTaken(bool taken) {
  Taken = taken;
}

bool SignalsTaken() {
  return Taken;
}

void ServiceBreakKey() {
  // Ctrl+C in the terminal is this host's break key: a key press (code 3), never an abort.
  for (int n = BreakPresses.exchange(0); n > 0; --n) PressKey(3);
  ServiceEndSignal();
}

int EndSignalsArrived() {
  return EndSignals.load();
}

int LastEndSignal() {
  return EndSignal.load();
}

void ServiceEndSignal() {
  if (const int signal = EndSignal.load(); signal != 0) StopShow(128 + signal);
}
