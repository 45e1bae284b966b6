// The keyboard: a queue of 16 key codes as the PC's keyboard buffer, the scripted presses of a
// headless run, and the break key.
#include <atomic>
#include <csignal>

#include "display/display.h"
#include "display/host.h"
#include "display/machine.h"

std::uint8_t LastKey = 255;

namespace {

constexpr int QueueSize = 16;
std::uint8_t Queue[QueueSize];
int QueueHead = 0;
int QueueLength = 0;

std::vector<ShowTime> Script;
std::size_t ScriptNext = 0;

std::atomic<int> BreakPresses{0};
bool BreakKeyPresses = true;
std::atomic<int> EndSignal{0};

void DeliverScriptedKeys() {
  if (ScriptNext == Script.size()) return;
  const ShowTime now = ShowNow();
  while (ScriptNext < Script.size() && Script[ScriptNext] <= now) {
    PressKey(32);
    ++ScriptNext;
  }
}

extern "C" void OnBreak(int) {
  BreakPresses.fetch_add(1);
}
extern "C" void OnEnd(int signal) {
  EndSignal.store(signal);
}

}  // namespace

void SetKeyScript(std::vector<ShowTime> times) {
  Script = std::move(times);
  ScriptNext = 0;
}

void SetBreakKeyPresses(bool pressing) {
  BreakKeyPresses = pressing;
}

void PressKey(std::uint8_t code) {
  if (QueueLength == QueueSize) return;  // a full buffer drops the press, as the PC's does
  Queue[(QueueHead + QueueLength) % QueueSize] = code;
  ++QueueLength;
}

bool KeyWaiting() {
  ServiceSignals();
  DeliverScriptedKeys();
  return QueueLength > 0;
}

std::uint8_t NextKey() {
  const std::uint8_t code = Queue[QueueHead];
  QueueHead = (QueueHead + 1) % QueueSize;
  --QueueLength;
  return code;
}

void PollKey() {
  LastKey = 255;
  if (KeyWaiting()) LastKey = NextKey();
}

void FlushKeys() {
  do {
    PollKey();
  } while (LastKey != 255);
}

void DropWaitingKeys() {
  QueueLength = 0;
}

void InstallBreakKeyHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnEnd;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A dying consumer of our output (ffmpeg) shows as a failed write, not as a fatal signal.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

void ServiceSignals() {
  // Ctrl+C in the terminal is this host's break key: a key press (code 3), never an abort.
  for (int n = BreakPresses.exchange(0); n > 0; --n) {
    if (BreakKeyPresses) PressKey(3);
  }
  if (const int signal = EndSignal.load(); signal != 0) EndProgram(128 + signal);
}
