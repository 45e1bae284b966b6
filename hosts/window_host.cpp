// The window host (SDL2): the show in a resizable window, the monotonic clock it sleeps on, and
// the window's events. The files hosts/window_* are the only ones of the program that include
// SDL.
#include "hosts/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "display/display.h"
#include "display/setup.h"
#include "hosts/window_fit.h"
#include "hosts/window_embed.h"
#include "hosts/window_keys.h"
#include "hosts/window_presenter.h"
#include "hosts/window_screenshot.h"
#include "hosts/window_stats.h"

namespace {

// A wait sleeps in steps of at most 4 ms, handling the window's events between them, until a
// millisecond before its deadline; then it naps once more, to 0.2 ms before, and spins the rest,
// since the kernel's sleeps may overshoot by some tens of microseconds.
constexpr ShowTime PumpInterval = 4 * TimeUnitsPerMs;
constexpr ShowTime NapTime = TimeUnitsPerMs;
constexpr ShowTime SpinTime = TimeUnitsPerMs / 5;

// A host this late (a suspended process) starts its schedule afresh instead of racing through.
constexpr ShowTime LateLimit = 4 * RefreshPeriod;

ShowTime MonotonicNow() {
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
  // 125,875,000 units a second are 1007 units in 8000 ns; split so that it never overflows.
  return ns / 8000 * 1007 + ns % 8000 * 1007 / 8000;
}

std::chrono::nanoseconds Duration(ShowTime units) {
  return std::chrono::nanoseconds(units / 1007 * 8000 + units % 1007 * 8000 / 1007);
}

// The window's size for --scale on the first display's usable area, said on stderr when smaller.
WindowSize FitToScreen(int scale) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSize size = FitWindow(scale, usable.w, usable.h);
  if (size.shrunk) {
    std::fprintf(stderr,
                 "bowaluret: a window of --scale %d does not fit the screen's %dx%d; it opens at "
                 "%dx%d\n",
                 scale, usable.w, usable.h, size.width, size.height);
  }
  return size;
}

class WindowHost final : public Host {
 public:
  explicit WindowHost(const WindowSettings& settings)
      : settings_(settings),
        fullscreen_(settings.fullscreen),
        presenter_(settings.filter),
        stats_(MonotonicNow()) {}

  ~WindowHost() override {
    ending_ = true;
    CloseScreen();
    saver_.reset();
    SDL_Quit();
  }

  bool Start(std::string& problem) {
    // Ctrl+C in the terminal is the show's break key, and SIGTERM is handled by the display
    // layer: SDL must not turn them into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A window's framebuffer, where the processor draws, is the window system's own image, not
    // a texture drawn by OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A Wayland display is reached through XDG_RUNTIME_DIR unless named by a full path. Without
    // either there is none, and trying one only adds the Wayland library's own complaint to
    // our one line; the drivers that could still find a display are tried alone.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr &&
        (wayland == nullptr || wayland[0] != '/')) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      problem = std::string("no display to open a window on (") + SDL_GetError() + ")";
      return false;
    }
    // Without a display SDL falls back to drivers whose windows nobody sees; they serve only
    // when asked for by name (SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
      problem = "no display to open a window on (no X11, Wayland or console display found)";
      return false;
    }
    if (DrawsIntoSaverWindow(settings_)) {
      // The screen saver owns the keyboard.
      saver_ = FindSaverWindow(settings_.windowId, problem);
      if (saver_ == nullptr) return false;
      SDL_EventState(SDL_KEYDOWN, SDL_IGNORE);
      SDL_EventState(SDL_KEYUP, SDL_IGNORE);
    }
    return true;
  }

  void OpenScreen() override {
    showStart_ = MonotonicNow();
    if (window_ != nullptr) return;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (saver_ != nullptr) {
      window_ = saver_->Attach();
    } else {
      const WindowSize size = FitToScreen(settings_.scale);
      window_ = SDL_CreateWindow("bowaluret", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.width, size.height, flags);
    }
    if (window_ == nullptr) Fail("cannot open the window");
    if (saver_ == nullptr) SDL_SetWindowMinimumSize(window_, 320, 240);
    if (!presenter_.Open(window_)) Fail("cannot draw into the window");
    SDL_StopTextInput();  // key presses only, no text composition
    if (saver_ == nullptr) SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    ReadDisplayPeriod();
    presenter_.Present(pixels_, palette_);  // the blank page of the new mode
    drawing_ = true;
    const ShowTime opened = MonotonicNow();
    stats_.Opened(opened);
    nextPresent_ = 0;
    showStart_ = opened;
  }

  void CloseScreen() override {
    screenshots_.Wait();
    if (window_ == nullptr || RoundsToCome()) return;
    if (settings_.stats && drawing_) {
      stats_.Print(MonotonicNow(), presenter_.Drawing(), presenter_.Vsync(), displayHz_);
    }
    presenter_.Close();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    drawing_ = false;
  }

  void WaitUntil(ShowTime show) override {
    const ShowTime when = WallTime(show);
    deadline_ = when;
    for (;;) {
      const ShowTime left = when - MonotonicNow();
      if (left <= 0) return;
      if (left <= SpinTime) continue;
      if (left <= NapTime) {
        std::this_thread::sleep_for(Duration(left - SpinTime));
        continue;
      }
      std::this_thread::sleep_for(Duration(std::min(left - NapTime, PumpInterval)));
      if (window_ != nullptr) SDL_PumpEvents();
    }
  }

  void Refresh(std::int64_t number, const Screen& screen) override {
    const ShowTime now = MonotonicNow();
    stats_.CountRefresh(now, deadline_);
    // The frame slot: what this refresh shows, kept for presenting and for a screenshot.
    std::memcpy(pixels_, screen.pixels, PageBytes);
    std::memcpy(palette_, screen.palette, sizeof palette_);
    shown_ = number;
    if (window_ == nullptr || now < nextPresent_) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    // At most one picture a refresh period of the host's display: presenting more would only
    // block on its vsync. The deadlines are absolute, so time blocked here never slows the show.
    nextPresent_ = std::max(nextPresent_ + displayPeriod_, now);
    presenter_.Present(pixels_, palette_);
    stats_.CountPresenting(MonotonicNow() - now);
  }

  void PollEvents() override {
    if (window_ == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) StopShow(0);
      if (event.type == SDL_KEYDOWN) OnKeyDown(event.key);
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        ReadDisplayPeriod();
      }
    }
  }

 private:
  // In a loop the window stays open between rounds, until the program ends.
  bool RoundsToCome() const {
    const LoopRound* round = settings_.round;
    return !ending_ && round != nullptr && (round->rounds == 0 || round->number < round->rounds);
  }

  // The wall time of a show time: the show's time runs from the mode switch, and a host far
  // behind (a suspended process) moves that start on rather than racing through what it missed.
  ShowTime WallTime(ShowTime show) {
    const ShowTime late = MonotonicNow() - (showStart_ + show);
    if (late > LateLimit) showStart_ += late;
    return showStart_ + show;
  }

  [[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bowaluret: %s: %s\n", what, SDL_GetError());
    StopShow(1);
  }

  void ReadDisplayPeriod() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    displayHz_ = known ? mode.refresh_rate : 60;  // a display that does not say is taken as 60 Hz
    displayPeriod_ = TimeUnitsPerSecond / displayHz_;
  }

  void OnKeyDown(const SDL_KeyboardEvent& event) {
    const KeyAction action = TranslateKey(event.keysym, event.repeat != 0);
    for (const std::uint8_t code : action.codes) PressKey(code);
    if (action.host == HostKey::ToggleFullscreen) ToggleFullscreen();
    if (action.host == HostKey::Screenshot) {
      screenshots_.Save(pixels_, palette_, shown_, settings_.filter);
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    ReadDisplayPeriod();
  }

  const WindowSettings settings_;
  bool fullscreen_;
  std::unique_ptr<SaverWindow> saver_;  // the screen saver's window, where it draws into one
  bool ending_ = false;                 // the host goes, and the window with it
  SDL_Window* window_ = nullptr;
  WindowPresenter presenter_;
  ScreenshotWriter screenshots_;
  WindowStats stats_;
  bool drawing_ = false;
  int displayHz_ = 60;
  ShowTime displayPeriod_ = TimeUnitsPerSecond / 60;
  ShowTime nextPresent_ = 0;
  ShowTime deadline_ = 0;  // the last time waited for: the due time of the coming refresh

  std::uint8_t pixels_[PageBytes] = {};
  std::uint8_t palette_[256 * 3] = {};
  std::int64_t shown_ = 0;
  ShowTime showStart_ = 0;  // the wall time of show time 0
};

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings, std::string& problem) {
  auto host = std::make_unique<WindowHost>(settings);
  if (!host->Start(problem)) return nullptr;
  return host;
}
