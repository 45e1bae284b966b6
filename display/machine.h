// The emulated VGA inside the display layer: frame memory, DAC, the retrace clock, the keyboard
// and the signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/host.h"

extern std::uint8_t VideoMemory[PageBytes];
// 256 entries of red, green, blue, 6 bits each.
extern std::uint8_t Dac[256 * 3];

void LoadDefaultPalette();

void StartRetraceClock();
void StopRetraceClock();
void ResetRetraceClock();
// Lets time pass up to the show time `until`, giving every refresh whose tick falls on the way.
void PassTime(ShowTime until);
// The flip rule: a whole-page copy into DisplayPage never overwrites an image no refresh showed.
void BeforeFlip();
void AfterFlip();

void InstallBreakKeyHandler();
// Turns the break presses (SIGINT) that arrived into key presses, at a refresh.
void ServiceBreakKey();
// Stops the show where SIGTERM or SIGHUP arrived.
void ServiceEndSignal();
// Text mode drops the keys still waiting.
void DropWaitingKeys();
void ResetKeys();

// What the machine's snapshots take of each part (display/machine_state.h).
struct PressRun {
  ShowTime first;     // the time of its first press
  std::int64_t more;  // presses after it, each one refresh period later
  ShowTime Last() const { return first + more * RefreshPeriod; }
};
struct KeyboardState {
  std::uint8_t queue[16];
  int head, length;
  std::uint8_t lastKey;
  std::vector<ShowTime> delivered;  // the scripted presses already put in the queue
  std::vector<PressRun> presses;    // those from outside
};
KeyboardState SaveKeyboard();
// The presses of `log` that are not among the state's come from the script.
void RestoreKeyboard(const KeyboardState& state, const std::vector<ShowTime>& log);

struct ClockState {
  ShowTime now;
  std::int64_t refreshes;
  bool flipUnshown, running;
};
ClockState SaveClock();
// A running clock opens the host's screen, as the mode switch does.
void RestoreClock(const ClockState& state);

struct HeapBlock {
  std::size_t offset, size;
};
// The arena stays where it is for the whole show: the blocks' pointers hold across a restore.
std::uint8_t* HeapArena();
std::size_t HeapArenaBytes();
std::vector<HeapBlock> SaveHeapBlocks();
void RestoreHeapBlocks(std::vector<HeapBlock> blocks);

std::uint64_t RandomSeed();
