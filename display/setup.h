// What a program sets up on the machine before the show, and what the machine tells it while the
// show runs: the host and the sinks, the key script, the seed; the key presses a host hands in;
// the refresh count and the show's clock; and the stop that ends a show early.
#pragma once

#include <cstdint>
#include <vector>

#include "display/host.h"

// Back to the machine before its first show: the host's clock not started, no refresh given, no
// key waiting or scripted, no sink, the frame memory and the DAC black. The heap and the art
// are made anew by the show's own start-up.
void ResetMachine();

void UseHost(Host* host);
void AddRefreshSink(RefreshSink* sink);
// Key presses (code 32) at these show times, in increasing order.
void SetKeyScript(std::vector<ShowTime> times);
// Headless, key presses come only from the script: Ctrl+C in the terminal then presses nothing
// (it still never ends the show).
void SetBreakKeyPresses(bool pressing);
// Whether the show's start takes SIGINT, SIGTERM and SIGHUP (a program's own show does; one in a
// core leaves them to the frontend that loaded it).
void SetSignalsTaken(bool taken);
// The signals that end the run (SIGTERM, SIGHUP, and SIGINT where it presses no key) that have
// come so far, and the last of them (0 before any): for a wait outside the show's refreshes,
// as on an encoder, which they must end too.
int EndSignalsArrived();
int LastEndSignal();
// The seed SeedRandom starts the generator from.
void SetRandomSeed(std::uint64_t seed);

// A key press from the host, stamped with the show's time; dropped when the 16-code queue is
// full.
void PressKey(std::uint8_t code);
// The scripted presses still ahead are dropped: a press after a seek back starts a new log from
// that point, and the presses of the earlier pass over what follows no longer hold.
void DropScriptedKeysAfterNow();
// The run's key log: the show times of the scripted presses and of those from the host, in
// increasing order, each once. With the seed, `SetKeyScript(KeyLog())` replays the run exactly.
std::vector<ShowTime> KeyLog();
// The number of the last refresh (0 before the first).
std::int64_t RefreshCount();
// The show's clock: time since SetGraphicsMode.
ShowTime ShowNow();
// The bytes that whole-block moves (CopyPage, ClearPage, MoveBytes) have written since the
// program started: the part of the show's work that memory speed bounds.
std::uint64_t BlockBytesMoved();

// A show stopped before its end: a closed window, a fatal error, a signal. StopShow unwinds
// from wherever the show is to the one who runs it, who finishes the outputs and ends with this
// exit code; nothing inside the show exits the process.
struct ShowStopped {
  int exitCode;
};
[[noreturn]] void StopShow(int exitCode);
