// The web host: the show in a browser page (hosts/web_page.html lays out the canvas, the controls
// and gathers the keys). A wait hands the browser its turn (ASYNCIFY) until the page's first frame
// at or after the timeline's wall time for it, or until a control wakes it, so that each frame
// shows the latest refresh due by then; a seek on its way neither draws nor sleeps; a pause,
// and the show's end, hold the show on its last refresh until a control moves it. Virtual time, for
// tests, runs the clock as the headless host does and yields only now and then. The page draws most
// of its looks from the refresh at 320 × 200 itself; the crt look, and where the integer look's
// blocks lie, it asks of the host, whose scaler is the window's and the screenshots'.
#include "hosts/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/picture_area.h"
#include "output/refresh_hashes.h"
#include "output/scaler.h"
#include "show/hot_keys.h"

// The page takes the latched refresh (320 × 200 RGBA) and its 256 colours (RGBA, the DAC's 6-bit
// components as the 8 bits of every image the program writes), where they lie in the program's
// memory, and puts them on its canvas at its next frame; `bowaluret` is the page's own object.
EM_JS(void, ShowOnPage, (int number, const std::uint32_t* rgba, const std::uint32_t* colours),
      { bowaluret.show(number, rgba, colours); });
// "number<TAB>hash" of every refresh put on the page, as --hashes writes them, for the page's
// tests, and the player's hash; refreshes passed over by a seek are not shown. Only a page that
// keeps them has them made: the hashes are a sixth of what the page does while it plays.
EM_JS(bool, PageKeepsHashes, (), { return bowaluret.keepHashes; });
EM_JS(void, AddPageHash, (int number, const char* line),
      { bowaluret.hashes[number - 1] = UTF8ToString(line); });
// The next key code the page gathered, or -1.
EM_JS(int, TakePageKey, (), { return bowaluret.keys.length > 0 ? bowaluret.keys.shift() : -1; });
EM_JS(void, OpenPageScreen, (), { bowaluret.open(); });
// An EM_JS function that may sleep: emscripten counts every import named __asyncjs__* among the
// functions on whose calls ASYNCIFY unwinds.
#define EM_SLEEPING_JS(ret, name, params, ...) \
  _EM_JS(ret, name, __asyncjs__##name, params, #__VA_ARGS__)
// The show's nap: the browser has its turn, and the show wakes as the page draws its next frame
// (NapFrame: the page's frame calls Module.frame before it draws), at once (NapTurn: one turn,
// through a message rather than a timer, which the browser delays to 4 ms once timers nest; the
// channel stays, as a channel that nothing holds may go with its message), or only for a control
// (NapHeld); a control asked (WakeOnPage) wakes any nap. The show wakes where no compiled code is
// on the stack, and a show that ends the program as it goes on ends it as the runtime's own
// callbacks do.
constexpr int NapHeld = -1;
constexpr int NapTurn = 0;
constexpr int NapFrame = 1;
// clang-format off
EM_SLEEPING_JS(void, NapOnPage, (int until), {
  Asyncify.handleSleep((wakeUp) => {
    const wake = () => {
      if (Module.wake !== wake) return;
      Module.wake = Module.frame = null;
      try {
        wakeUp();
      } catch (stop) {
        if (!(stop instanceof ExitStatus) && stop !== "unwind") throw stop;
      }
    };
    Module.wake = wake;
    if (until > 0) {
      Module.frame = wake;
    } else if (until === 0) {
      Module.turns = Module.turns || new MessageChannel();
      Module.turns.port1.onmessage = wake;
      Module.turns.port2.postMessage(0);
    }
  });
});
// clang-format on
// The show wakes once the page's call has returned, to take the control at once.
EM_JS(void, WakeOnPage, (), {
  if (Module.wake) queueMicrotask(Module.wake);
});
EM_JS(void, EndOnPage, (), { bowaluret.end(); });

// The controls that the page asked for, applied to the timeline one at a time: a seek back unwinds
// from here to start the show again, and the controls after it wait for the new run. C linkage:
// the page's build names it among the functions that never wait.
extern "C" void ApplyPageControls(Timeline* timeline);

namespace {

// In virtual time, and while a seek runs, the browser gets a turn after this much work (in ms),
// to draw and take the controls; a look ahead, which a control cuts short, gives it more often.
constexpr double WorkSlice = 16;
constexpr double LookAheadSlice = 4;
// A look ahead: 40 refreshes, some 2 to 3 ms of the show's work in wasm, where 8 ms are left
// before the next; while the show is held, one after another, a turn of the browser between them,
// until the show's end is known.
constexpr std::int64_t LookAheadRefreshes = 40;
constexpr std::int64_t HeldLookAheadRefreshes = 240;
constexpr ShowTime LookAheadSpare = 8 * TimeUnitsPerMs;

std::deque<std::function<void(Timeline&)>> Asked;

// The DAC's colours as the canvas's RGBA bytes: red lowest on the little-endian machine.
constexpr PixelLayout Rgba{0, 8, 16, 0xFF000000u};

// The refresh on the page: its indices into the DAC, the DAC's colours as the canvas's, and its
// pixels in those colours.
std::uint8_t ShownPixels[PageBytes];
std::uint32_t ShownColours[256];
std::uint32_t ShownRgba[PageBytes];

// The page's clock in show time units.
ShowTime WallNow() {
  return static_cast<ShowTime>(std::llround(emscripten_get_now() * TimeUnitsPerMs));
}

class WebHost final : public Host {
 public:
  WebHost(bool virtualTime, Timeline& timeline) : virtualTime_(virtualTime), timeline_(timeline) {}

  // A look ahead opens the screen on its ways out and back: the page's stays as it is.
  void OpenScreen() override {
    if (timeline_.LookingAhead()) return;
    OpenPageScreen();
    presented_ = 0;
  }

  // The show has ended: its last refresh stays on the page (a seek past the end lands there)
  // until a control starts the show again.
  void CloseScreen() override {
    if (presented_ != given_) Present(Screen{pixels_, dac_});
    EndOnPage();
    for (;;) {
      ApplyPageControls(&timeline_);
      NapOnPage(NapHeld);
    }
  }

  // Every nap ends with the controls asked meanwhile taken, before the show goes on.
  void WaitUntil(ShowTime show) override {
    for (;;) {
      ApplyPageControls(&timeline_);
      if (timeline_.Holding()) {
        LookAheadWhileHeld();
        continue;
      }
      if (virtualTime_ || timeline_.Skipping()) {
        const double slice = timeline_.LookingAhead() ? LookAheadSlice : WorkSlice;
        if (emscripten_get_now() - lastTurn_ < slice) return;
        NapOnPage(NapTurn);
        lastTurn_ = emscripten_get_now();
        continue;
      }
      // The first refresh of a run goes to the page as soon as it is drawn: the schedule, which
      // starts afresh at the next wait, counts from it.
      if (presented_ == 0) return;
      // The timeline's schedule is absolute, so a late frame never adds up, and a page far behind
      // (a hidden tab, which has no frames) starts it afresh.
      const ShowTime now = WallNow();
      const ShowTime when = timeline_.WallTimeFor(show, now);
      // With time to spare the show runs on unseen a little where it has not been, so that seeks
      // forward land at once too; it comes back to this wait (a look ahead unwinds from here).
      if (when - now > LookAheadSpare) timeline_.LookAhead(LookAheadRefreshes);
      // The page's frame draws the latest refresh due by then: the show makes those at the
      // frame, just before it is drawn.
      if (when <= now) return;
      NapOnPage(NapFrame);
      lastTurn_ = emscripten_get_now();
    }
  }

  // The refresh given last goes to the page unless a seek is on its way; then it waits in the
  // frame slot, for the show's end.
  void Refresh(std::int64_t number, const Screen& screen) override {
    given_ = number;
    if (timeline_.OnRefresh(number)) {
      Present(screen);
      return;
    }
    std::memcpy(pixels_, screen.pixels, PageBytes);
    std::memcpy(dac_, screen.palette, sizeof dac_);
  }

  // Every other time the held show comes here, it looks ahead (and unwinds to do so); in between,
  // the browser has its turn. With nothing left to look ahead at, it naps until a control.
  void LookAheadWhileHeld() {
    if (!virtualTime_ && lookAheadNext_) {
      lookAheadNext_ = false;
      timeline_.LookAhead(HeldLookAheadRefreshes);
    }
    lookAheadNext_ = true;
    NapOnPage(!virtualTime_ && timeline_.CanLookAhead() ? NapTurn : NapHeld);
    lastTurn_ = emscripten_get_now();
  }

  void PollEvents() override {
    ApplyPageControls(&timeline_);
    // Keys wait while a seek runs: a press belongs to a refresh that the person sees.
    if (timeline_.Skipping()) return;
    for (int code = TakePageKey(); code >= 0; code = TakePageKey()) {
      timeline_.PressPersonKey(static_cast<std::uint8_t>(code));
    }
  }

 private:
  // The refresh as the page's RGBA, in the DAC's colours as the canvas's.
  void Present(const Screen& screen) {
    PackColours(screen.palette, Rgba, ShownColours);
    std::memcpy(ShownPixels, screen.pixels, PageBytes);
    for (int i = 0; i < PageBytes; ++i) ShownRgba[i] = ShownColours[ShownPixels[i]];
    ShowOnPage(static_cast<int>(given_), ShownRgba, ShownColours);
    if (PageKeepsHashes()) AddPageHash(static_cast<int>(given_), HashLine(given_, screen).c_str());
    presented_ = given_;
  }

  bool virtualTime_;
  Timeline& timeline_;
  double lastTurn_ = 0;
  bool lookAheadNext_ = false;  // held, the show looks ahead before its next turn
  std::uint8_t pixels_[PageBytes] = {};
  std::uint8_t dac_[256 * 3] = {};
  std::int64_t given_ = 0;      // the last refresh given
  std::int64_t presented_ = 0;  // the last refresh on the page
};

}  // namespace

std::unique_ptr<Host> MakeWebHost(bool virtualTime, Timeline& timeline) {
  return std::make_unique<WebHost>(virtualTime, timeline);
}

extern "C" {

void AskTimeline(std::function<void(Timeline&)> control) {
  Asked.push_back(std::move(control));
  WakeOnPage();
}

void ApplyPageControls(Timeline* timeline) {
  while (!Asked.empty()) {
    const std::function<void(Timeline&)> control = std::move(Asked.front());
    Asked.pop_front();
    control(*timeline);
  }
}

// The refresh on the page in the crt look at width × height pixels, as the canvas's RGBA bytes.
// The scaler and its tables are made again only when the size changes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PageDrawCrt(int width, int height) {
  static std::unique_ptr<Scaler> scaler;
  static std::vector<std::uint8_t> picture;
  if (!scaler || scaler->Width() != width || scaler->Height() != height) {
    scaler = std::make_unique<Scaler>(width, height, ScaleFilter::Crt, 4);
    picture = std::vector<std::uint8_t>(std::size_t(width) * height * 4);
  }
  scaler->Draw(ShownPixels, reinterpret_cast<const std::uint8_t*>(ShownColours), picture.data(),
               std::ptrdiff_t{width} * 4);
  return picture.data();
}

// Where the integer look's picture of whole blocks lies in a canvas of width × height pixels: its
// x, y, width and height.
EMSCRIPTEN_KEEPALIVE const int* PageIntegerFit(int width, int height) {
  static int place[4];
  const PictureRect area = PictureArea(ScaleFilter::Integer, width, height);
  place[0] = area.x;
  place[1] = area.y;
  place[2] = area.width;
  place[3] = area.height;
  return place;
}

// The hot keys' table (show/hot_keys.h) as JSON, which the page reads at start for its key panel
// and its bindings: {"lines":[{"keys":[{"key":"Shift+F6","action":"StepBack"}],"help":"one
// refresh back"}, ...],"others":["other keys","shorten ..."]}.
EMSCRIPTEN_KEEPALIVE const char* PageHotKeys() {
  static const std::string json = [] {
    std::string lines;
    for (const HotKeyLine& line : HotKeyLines()) {
      std::string keys;
      for (const HotKey& key : line.keys) {
        keys += std::string(keys.empty() ? "" : ",") + R"({"key":")" + KeyLabel(key) +
                R"(","action":")" + ActionName(key.action) + "\"}";
      }
      lines += std::string(lines.empty() ? "" : ",") + R"({"keys":[)" + keys + R"(],"help":")" +
               line.help + "\"}";
    }
    return R"({"lines":[)" + lines + R"(],"others":[")" + OtherKeys + R"(",")" + OtherKeysHelp +
           "\"]}";
  }();
  return json.c_str();
}

}  // extern "C"
