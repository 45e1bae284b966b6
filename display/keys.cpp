// The keyboard: a queue of 16 key codes as the PC's keyboard buffer, and the scripted presses of
// a headless run.
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "display/machine.h"
#include "display/setup.h"

std::uint8_t LastKey = 255;

namespace {

constexpr int QueueSize = 16;
std::uint8_t Queue[QueueSize];
int QueueHead = 0;
int QueueLength = 0;

std::vector<ShowTime> Script;
std::size_t ScriptNext = 0;

void DeliverScriptedKeys() {
  if (ScriptNext == Script.size()) return;
  const ShowTime now = ShowNow();
  while (ScriptNext < Script.size() && Script[ScriptNext] <= now) {
    PressKey(32);
    ++ScriptNext;
  }
}

}  // namespace

void SetKeyScript(std::vector<ShowTime> times) {
  Script = std::move(times);
  ScriptNext = 0;
}

void PressKey(std::uint8_t code) {
  if (QueueLength == QueueSize) return;  // a full buffer drops the press, as the PC's does
  Queue[(QueueHead + QueueLength) % QueueSize] = code;
  ++QueueLength;
}

bool KeyWaiting() {
  ServiceEndSignal();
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
  QueueHead = 0;
  QueueLength = 0;
}

void ResetKeys() {
  DropWaitingKeys();
  LastKey = 255;
  SetKeyScript({});
}
