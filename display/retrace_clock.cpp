// The retrace clock: refresh k is due k refresh periods after SetGraphicsMode; a refresh shows
// DisplayPage through the DAC as they stand at its tick, on the host and in every sink. The
// show's time is virtual: only waits move it, each from the show time at which it was asked for,
// so a host that paces it against a wall clock (or falls behind) changes no refresh.
#include <vector>

#include "display/host.h"
#include "display/machine.h"
#include "display/problem.h"
#include "display/setup.h"

namespace {

Host* TheHost = nullptr;
std::vector<RefreshSink*> Sinks;

ShowTime Now = 0;            // the show's time since SetGraphicsMode
std::int64_t Refreshes = 0;  // the last refresh given
bool FlipUnshown = false;    // DisplayPage holds a flipped image that no refresh has shown yet
bool Running = false;

ShowTime DueTime(std::int64_t refresh) {
  return refresh * RefreshPeriod;
}

void GiveRefresh() {
  ++Refreshes;
  const Screen screen{VideoMemory, Dac};
  TheHost->Refresh(Refreshes, screen);
  for (RefreshSink* sink : Sinks) {
    if (!sink->OnRefresh(Refreshes, screen)) {
      PrintProblem(sink->Problem());
      StopShow(1);
    }
  }
  FlipUnshown = false;
  // Presses from outside reach the show only here, at a refresh, stamped with its time: a key
  // log of these times replays the run exactly.
  TheHost->PollEvents();
  ServiceBreakKey();
}

// The first tick strictly after now.
ShowTime NextTick() {
  std::int64_t k = Refreshes + 1;
  while (DueTime(k) <= Now) ++k;
  return DueTime(k);
}

}  // namespace

void UseHost(Host* host) {
  TheHost = host;
}
void AddRefreshSink(RefreshSink* sink) {
  Sinks.push_back(sink);
}
std::int64_t RefreshCount() {
  return Refreshes;
}
ShowTime ShowNow() {
  return Now;
}

void StartRetraceClock() {
  Now = 0;
  Refreshes = 0;
  FlipUnshown = false;
  TheHost->OpenScreen();
  Running = true;
}

void StopRetraceClock() {
  Running = false;
  TheHost->CloseScreen();
}

void PassTime(ShowTime until) {
  ServiceEndSignal();
  if (Running) {
    while (DueTime(Refreshes + 1) <= until) {
      TheHost->WaitUntil(DueTime(Refreshes + 1));
      Now = DueTime(Refreshes + 1);
      GiveRefresh();
    }
  }
  TheHost->WaitUntil(until);
  Now = until;
}

void WaitRetrace() {
  PassTime(NextTick());
}

void WaitMs(std::int16_t ms) {
  if (ms > 0) PassTime(Now + ms * TimeUnitsPerMs);
}

void BeforeFlip() {
  // Only an image that no refresh has shown yet holds the flip back until the next tick.
  if (FlipUnshown) WaitRetrace();
}

void AfterFlip() {
  FlipUnshown = Running;
}

void ResetRetraceClock() {
  TheHost = nullptr;
  Sinks.clear();
  Now = 0;
  Refreshes = 0;
  FlipUnshown = false;
  Running = false;
}

ClockState SaveClock() {
  return {Now, Refreshes, FlipUnshown, Running};
}

void RestoreClock(const ClockState& state) {
  Now = state.now;
  Refreshes = state.refreshes;
  FlipUnshown = state.flipUnshown;
  Running = state.running;
  if (Running) TheHost->OpenScreen();
}
