// The machine as a whole: back to its state before a show, and the stop of a show.
#include "display/machine.h"

#include <cstring>

#include "display/display.h"
#include "display/setup.h"

void ResetMachine() {
  ResetRetraceClock();
  ResetKeys();
  std::memset(VideoMemory, 0, PageBytes);
  std::memset(Dac, 0, sizeof Dac);
  WorkPage = nullptr;
  BackPage = nullptr;
  SparePage = nullptr;
}

void StopShow(int exitCode) {
  throw ShowStopped{exitCode};
}
