// The web host: the show in a browser page (hosts/web_page.html lays out the canvas and gathers
// the keys). A wait for a tick hands the browser its turn until the tick is due (ASYNCIFY).
// Virtual time, for tests, runs the clock as the headless host does and yields only now and then.
#include "hosts/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "output/colours.h"

// The page takes the latched refresh (320 × 200 RGBA) and puts it on its canvas at its next
// frame; `bowaluret` is the page's own object.
EM_JS(void, ShowOnPage, (int number, const std::uint32_t* rgba),
      { bowaluret.show(number, HEAPU8.subarray(rgba, rgba + 256000)); });
// The next key code the page gathered, or -1.
EM_JS(int, TakePageKey, (), { return bowaluret.keys.length > 0 ? bowaluret.keys.shift() : -1; });
EM_JS(void, OpenPageScreen, (), { bowaluret.open(); });
EM_JS(void, ClosePageScreen, (), { bowaluret.close(); });

namespace {

// In virtual time the browser gets a turn after this much work (in ms), to draw and take keys.
constexpr double VirtualSlice = 16;
// A page this late (in ms) starts its schedule afresh: four refresh periods.
constexpr double LateLimit = 4 * 1796.0 / 125875 * 1000;

class WebHost final : public Host {
 public:
  explicit WebHost(bool virtualTime) : virtualTime_(virtualTime), rgba_(PageBytes) {}
  // A show stopped early leaves the page's screen open.
  ~WebHost() override { ClosePageScreen(); }

  void OpenScreen() override {
    OpenPageScreen();
    showStart_ = emscripten_get_now();
  }
  void CloseScreen() override { ClosePageScreen(); }

  void WaitUntil(ShowTime show) override {
    if (virtualTime_) {
      if (emscripten_get_now() - lastTurn_ >= VirtualSlice) {
        emscripten_sleep(0);
        lastTurn_ = emscripten_get_now();
      }
      return;
    }
    // The browser's timers fire late rather than early; the deadline is absolute, so lateness
    // never adds up. A page far behind (a hidden tab) moves the show's start on instead of
    // racing through what it missed.
    const double late = emscripten_get_now() - Deadline(show);
    if (late > LateLimit) showStart_ += late;
    for (double left = Deadline(show) - emscripten_get_now(); left > 0;
         left = Deadline(show) - emscripten_get_now()) {
      emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
    }
  }

  void Refresh(std::int64_t number, const Screen& screen) override {
    // The DAC's colours as RGBA bytes: red lowest on the little-endian machine.
    std::uint32_t colours[256];
    PackColours(screen.palette, {0, 8, 16, 0xFF000000u}, colours);
    for (int i = 0; i < PageBytes; ++i) rgba_[i] = colours[screen.pixels[i]];
    ShowOnPage(static_cast<int>(number), rgba_.data());
  }

  void PollEvents() override {
    for (int code = TakePageKey(); code >= 0; code = TakePageKey()) {
      PressKey(static_cast<std::uint8_t>(code));
    }
  }

 private:
  // The wall time (in ms) at which the show's time reaches `show`.
  double Deadline(ShowTime show) const {
    return showStart_ + static_cast<double>(show) / TimeUnitsPerMs;
  }

  bool virtualTime_;
  double showStart_ = 0;  // the wall time of show time 0, in ms
  double lastTurn_ = 0;
  std::vector<std::uint32_t> rgba_;
};

}  // namespace

std::unique_ptr<Host> MakeWebHost(bool virtualTime) {
  return std::make_unique<WebHost>(virtualTime);
}
