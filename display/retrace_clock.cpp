// The retrace clock: refresh k is due k refresh periods after SetGraphicsMode; a refresh shows
// DisplayPage through the DAC as they stand at its tick, on the host and in every sink.
#include <cstdio>
#include <vector>

#include "display/host.h"
#include "display/machine.h"
#include "display/setup.h"

namespace {

Host* TheHost = nullptr;
std::vector<RefreshSink*> Sinks;

ShowTime ModeStart = 0;     // host time of SetGraphicsMode
ShowTime ScheduleBase = 0;  // show time at which refresh BaseRefresh is due
std::int64_t BaseRefresh = 1;
std::int64_t Refreshes = 0;  // the last refresh given
bool FlipUnshown = false;    // DisplayPage holds a flipped image that no refresh has shown yet
bool Running = false;

// A run this late (a suspended process) starts the schedule afresh instead of racing through.
constexpr ShowTime LateLimit = 4 * RefreshPeriod;

ShowTime DueTime(std::int64_t refresh) {
  return ScheduleBase + (refresh - BaseRefresh) * RefreshPeriod;
}

void GiveRefresh() {
  ++Refreshes;
  const Screen screen{VideoMemory, Dac};
  TheHost->Refresh(Refreshes, screen);
  for (RefreshSink* sink : Sinks) {
    if (!sink->OnRefresh(Refreshes, screen)) {
      std::fprintf(stderr, "bowaluret: %s\n", sink->Problem().c_str());
      StopShow(1);
    }
  }
  FlipUnshown = false;
  TheHost->PollEvents();
  ServiceSignals();
}

void RestartScheduleIfLate() {
  const ShowTime now = ShowNow();
  if (now - DueTime(Refreshes + 1) > LateLimit) {
    ScheduleBase = now;
    BaseRefresh = Refreshes + 1;
  }
}

// The first tick strictly after now.
ShowTime NextTick() {
  RestartScheduleIfLate();
  const ShowTime now = ShowNow();
  std::int64_t k = Refreshes + 1;
  while (DueTime(k) <= now) ++k;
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
  return TheHost->Now() - ModeStart;
}

void StartRetraceClock() {
  TheHost->OpenScreen();
  ModeStart = TheHost->Now();
  ScheduleBase = RefreshPeriod;
  BaseRefresh = 1;
  Refreshes = 0;
  FlipUnshown = false;
  Running = true;
}

void StopRetraceClock() {
  Running = false;
  TheHost->CloseScreen();
}

void PassTime(ShowTime until) {
  ServiceSignals();
  if (Running) {
    RestartScheduleIfLate();
    while (DueTime(Refreshes + 1) <= until) {
      TheHost->WaitUntil(ModeStart + DueTime(Refreshes + 1));
      GiveRefresh();
    }
  }
  TheHost->WaitUntil(ModeStart + until);
}

void WaitRetrace() {
  PassTime(NextTick());
}

void WaitMs(std::int16_t ms) {
  if (ms > 0) PassTime(ShowNow() + ms * TimeUnitsPerMs);
}

void BeforeFlip() {
  // Ticks that passed while the frame was drawn show the image before it, so they come first;
  // only an image that not even they have shown holds the flip back until the next tick.
  PassTime(ShowNow());
  if (FlipUnshown) WaitRetrace();
}

void AfterFlip() {
  FlipUnshown = Running;
}

void ResetRetraceClock() {
  TheHost = nullptr;
  Sinks.clear();
  ModeStart = 0;
  ScheduleBase = 0;
  BaseRefresh = 1;
  Refreshes = 0;
  FlipUnshown = false;
  Running = false;
}
