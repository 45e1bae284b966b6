// The headless host under the display layer, started once per test program as the program frame
// starts it: the random generator seeded with 1 and the display layer initialised.
// StartHeadlessWithArt also runs InitArt: graphics mode, the pages and all art unpacked.
#pragma once

#include <gtest/gtest.h>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "display/setup.h"
#include "hosts/headless_host.h"

inline void StartHeadless() {
  static const bool started = [] {
    static auto host = MakeHeadlessHost();
    UseHost(host.get());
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
