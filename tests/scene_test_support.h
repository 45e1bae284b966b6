// What the scene tests share: the show started on the headless host, every refresh recorded,
// and the times of the retrace ticks for key scripts.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/heap.h"
#include "display/host.h"
#include "display/setup.h"
#include "scenes/tables.h"
#include "tests/headless.h"

using Image = std::vector<std::uint8_t>;

inline Image Snapshot(Page page) {
  return Image(page, page + PageBytes);
}

// Writes a page without a flip, so no refresh is owed for it.
inline void Fill(Page page, const Image& image) {
  std::memcpy(page, image.data(), PageBytes);
}

inline std::uint8_t At(const Image& image, int x, int y) {
  return image[320 * y + x];
}

// Every refresh as it was shown, from the last Clear on.
class RefreshRecorder final : public RefreshSink {
 public:
  bool OnRefresh(std::int64_t, const Screen& screen) override {
    frames.emplace_back(screen.pixels, screen.pixels + PageBytes);
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return {}; }
  void Clear() { frames.clear(); }

  std::vector<Image> frames;
};

// The start-up of the show, once per test program: display layer, art, ramps and tables, with
// room in the heap for the scene to run more than once.
inline RefreshRecorder& StartHeadlessShow() {
  static RefreshRecorder* recorder = [] {
    SetHeapCapacity(4 << 20);
    StartHeadlessWithArt();
    InitPaletteAndTables();
    static RefreshRecorder sink;
    AddRefreshSink(&sink);
    return &sink;
  }();
  return *recorder;
}

// Restarts the random generator, for a scene run that can be replayed draw by draw.
inline void Reseed(std::uint64_t seed) {
  SetRandomSeed(seed);
  SeedRandom();
}

// The show time of refresh k: k refresh periods after the graphics mode was set.
inline ShowTime TickTime(std::int64_t refresh) {
  return refresh * RefreshPeriod;
}

// A key press during frame `frame` of a scene that began right after refresh `start` and whose
// frames each wait for one retrace: half a period after the tick that began that frame.
inline ShowTime DuringFrame(std::int64_t start, int frame) {
  return TickTime(start + frame - 1) + RefreshPeriod / 2;
}

// Lets a pending flip be shown, so the scene's first flip needs no extra refresh.
inline void SettleScreen() {
  WaitRetrace();
}

// Two images alike, or where the first difference lies and how many pixels differ.
inline ::testing::AssertionResult SameImage(const Image& actual, const Image& expected) {
  int differences = 0, first = -1;
  for (int n = 0; n < PageBytes; ++n) {
    if (actual[n] == expected[n]) continue;
    if (first < 0) first = n;
    ++differences;
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differences << " pixels differ, the first at (" << first % 320 << ", " << first / 320
         << "): " << int{actual[first]} << " instead of " << int{expected[first]};
}
