// The emulated VGA inside the display layer: frame memory, DAC, the retrace clock, the keyboard
// and the signals.
#pragma once

#include <cstdint>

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
