// The tests' one refresh sink. While it records it keeps each refresh's number and show time
// and, as asked, the screen, the palette and BackPage as they stood at that refresh; at every
// refresh, recording or not, it calls a callback that may look at the screen or act on the show;
// and when the program ends and finishes its outputs, one more.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/host.h"

using Image = std::vector<std::uint8_t>;    // the 64,000 indices of a page
using Palette = std::vector<std::uint8_t>;  // the 256 DAC entries, r, g and b of 6 bits each

constexpr int PaletteBytes = 256 * 3;

inline Image Snapshot(Page page) {
  return Image(page, page + PageBytes);
}

// What a recording keeps of each refresh besides its number and show time.
struct RecordedParts {
  bool screens = true;
  bool palettes = false;
  bool backPages = false;
};

class RefreshRecorder final : public RefreshSink {
 public:
  // Forgets the last recording and records from the next refresh on.
  void Record(RecordedParts parts = {}) {
    numbers.clear();
    times.clear();
    screens.clear();
    palettes.clear();
    backs.clear();
    parts_ = parts;
    recording_ = true;
  }
  void Stop() { recording_ = false; }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (recording_) {
      numbers.push_back(number);
      times.push_back(ShowNow());
      if (parts_.screens) screens.emplace_back(screen.pixels, screen.pixels + PageBytes);
      if (parts_.palettes) palettes.emplace_back(screen.palette, screen.palette + PaletteBytes);
      if (parts_.backPages) backs.push_back(Snapshot(BackPage));
    }
    if (onRefresh) onRefresh(screen);
    return true;
  }
  bool Finish() override {
    if (onFinish) onFinish();
    return true;
  }
  std::string Problem() const override { return {}; }

  std::function<void(const Screen&)> onRefresh;
  std::function<void()> onFinish;

  // One entry a refresh of the recording, in the order they came.
  std::vector<std::int64_t> numbers;
  std::vector<ShowTime> times;
  std::vector<Image> screens;
  std::vector<Palette> palettes;
  std::vector<Image> backs;

 private:
  RecordedParts parts_;
  bool recording_ = false;
};
