// The keyboard: a queue of 16 key codes as the PC's keyboard buffer, the scripted presses of a
// replayed run, and the key log of the presses from outside.
#include <algorithm>
#include <iterator>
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
// The show times of presses from outside (a person, the break key), each time once. With the
// script they make the run's key log. A key held down presses at every refresh, so presses at
// refreshes one after another are kept as one run: the log of a held key takes no more memory
// than that of a single press.
std::vector<PressRun> Presses;

// A full buffer drops the press, as the PC's does.
void Enqueue(std::uint8_t code) {
  if (QueueLength == QueueSize) return;
  Queue[(QueueHead + QueueLength) % QueueSize] = code;
  ++QueueLength;
}

void NotePress(ShowTime now) {
  if (!Presses.empty()) {
    PressRun& run = Presses.back();
    if (run.Last() == now) return;  // pressed before at this very time
    if (run.Last() + RefreshPeriod == now) {
      ++run.more;
      return;
    }
  }
  Presses.push_back({now, 0});
}

void DeliverScriptedKeys() {
  if (ScriptNext == Script.size()) return;
  const ShowTime now = ShowNow();
  while (ScriptNext < Script.size() && Script[ScriptNext] <= now) {
    Enqueue(32);
    ++ScriptNext;
  }
}

std::vector<ShowTime> PressTimes(const std::vector<PressRun>& runs) {
  std::vector<ShowTime> presses;
  for (const PressRun& run : runs) {
    for (std::int64_t k = 0; k <= run.more; ++k) presses.push_back(run.first + k * RefreshPeriod);
  }
  return presses;
}

}  // namespace

void SetKeyScript(std::vector<ShowTime> times) {
  Script = std::move(times);
  ScriptNext = 0;
  Presses.clear();
}

void PressKey(std::uint8_t code) {
  NotePress(ShowNow());
  Enqueue(code);
}

void DropScriptedKeysAfterNow() {
  const ShowTime now = ShowNow();
  while (Script.size() > ScriptNext && Script.back() > now) Script.pop_back();
}

std::vector<ShowTime> KeyLog() {
  const std::vector<ShowTime> presses = PressTimes(Presses);
  std::vector<ShowTime> log(Script.size() + presses.size());
  std::merge(Script.begin(), Script.end(), presses.begin(), presses.end(), log.begin());
  log.erase(std::unique(log.begin(), log.end()), log.end());
  return log;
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

KeyboardState SaveKeyboard() {
  KeyboardState state{{}, QueueHead, QueueLength, LastKey, {}, Presses};
  std::copy(std::begin(Queue), std::end(Queue), std::begin(state.queue));
  state.delivered.assign(Script.begin(), Script.begin() + static_cast<std::ptrdiff_t>(ScriptNext));
  return state;
}

void RestoreKeyboard(const KeyboardState& state, const std::vector<ShowTime>& log) {
  std::copy(std::begin(state.queue), std::end(state.queue), std::begin(Queue));
  QueueHead = state.head;
  QueueLength = state.length;
  LastKey = state.lastKey;
  Presses = state.presses;
  // Every press of the log that the queue has not had yet is scripted, as in a replay of the log.
  // Those it had all came before the rest, which are not due yet or have not been looked for.
  std::vector<ShowTime> had = PressTimes(Presses);
  had.insert(had.end(), state.delivered.begin(), state.delivered.end());
  std::sort(had.begin(), had.end());
  Script = state.delivered;
  ScriptNext = Script.size();
  std::set_difference(log.begin(), log.end(), had.begin(), had.end(), std::back_inserter(Script));
}
