// The headless host under the display layer, started once per test program as the program frame
// starts it: the random generator seeded with 1, the display layer initialised, and the test
// program's one refresh recorder seeing every refresh, idle until a test records.
// StartHeadlessWithArt also runs InitArt: graphics mode, the pages and all art unpacked.
#pragma once

#include <gtest/gtest.h>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "tests/refresh_recorder.h"

inline Host& HeadlessHost() {
  static const auto host = MakeHeadlessHost();
  return *host;
}

inline RefreshRecorder& Refreshes() {
  static RefreshRecorder recorder;
  return recorder;
}

inline void StartHeadless() {
  static const bool started = [] {
    UseHost(&HeadlessHost());
    AddRefreshSink(&Refreshes());
    SetRandomSeed(1);
    InitDisplayLayer();
    return true;
  }();
  (void)started;
}

inline void StartHeadlessWithArt() {
  static const bool started = [] {
    StartHeadless();
    InitArt();
    return true;
  }();
  (void)started;
}

// A test program's global environment that starts the headless host with or without the art.
template <void (*Start)()>
class HeadlessEnvironment : public testing::Environment {
 public:
  void SetUp() override { Start(); }
};
