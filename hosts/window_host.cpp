// The window host (SDL2): the show in a resizable window, the monotonic clock it sleeps on, and
// the window's events. The files hosts/window_* are the only ones of the program that include
// SDL.
#include "hosts/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "hosts/window_fit.h"
#include "hosts/window_fullscreen.h"
#include "hosts/window_keys.h"
#include "hosts/window_pace.h"
#include "hosts/window_presenter.h"
#include "hosts/window_screenshot.h"
#include "hosts/window_scrub.h"
#include "hosts/window_stats.h"
#include "hosts/window_x11.h"
#include "output/picture_area.h"
#include "show/hot_keys.h"

namespace {

// A wait sleeps in steps of at most 4 ms, handling the window's events between them, until a
// millisecond before its deadline; then it naps once more, to 0.2 ms before, and spins the rest,
// since the kernel's sleeps may overshoot by some tens of microseconds.
constexpr ShowTime PumpInterval = 4 * TimeUnitsPerMs;
constexpr ShowTime NapTime = TimeUnitsPerMs;
constexpr ShowTime SpinTime = TimeUnitsPerMs / 5;
// A look ahead: 120 refreshes, some 2 ms of the show's work, where 8 ms are left before the next.
constexpr std::int64_t LookAheadRefreshes = 120;
constexpr ShowTime LookAheadSpare = 8 * TimeUnitsPerMs;
// Held, the window looks at its events this often.
constexpr auto HoldInterval = std::chrono::milliseconds(5);
// Keys for the show pressed while it is held wait for it, as many as its queue takes.
constexpr std::size_t HeldKeysKept = 16;
// A move refused is said on the screen this long.
constexpr ShowTime NoticeTime = TimeUnitsPerSecond;
constexpr const char* RefusedMove = "No moves back while recording";

// The moves that go back, which play the show again from its start.
bool MovesBack(HostKey key) {
  return key == HostKey::StepBack || key == HostKey::PreviousScene || key == HostKey::SeekBack;
}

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
        timeline_(*settings.timeline),
        fullscreen_(settings.fullscreen),
        fullScreen_(settings.exclusive, settings.pace),
        presenter_(settings.filter),
        stats_(MonotonicNow()) {}

  ~WindowHost() override {
    ending_ = true;
    CloseScreen();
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
    ChooseVideoDrivers();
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
      saverWindow_ = FindSaverWindow(settings_.windowId, problem);
      if (saverWindow_ == 0) return false;
      SDL_EventState(SDL_KEYDOWN, SDL_IGNORE);
      SDL_EventState(SDL_KEYUP, SDL_IGNORE);
    }
    return true;
  }

  void OpenScreen() override {
    if (window_ != nullptr) return;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const bool madeFull = fullscreen_ && saverWindow_ == 0 &&
                          WindowFullScreen::MadeInDesktopFullScreen(settings_.exclusive);
    if (madeFull) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (saverWindow_ != 0) {
      // SDL takes the X11 window's id in the place of a pointer.
      const auto id = static_cast<std::uintptr_t>(saverWindow_);
      window_ = SDL_CreateWindowFrom(
          reinterpret_cast<const void*>(id));  // NOLINT(performance-no-int-to-ptr)
    } else {
      const WindowSize size = FitToScreen(settings_.scale);
      window_ = SDL_CreateWindow("bowaluret", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.width, size.height, flags);
    }
    if (window_ == nullptr) Fail("cannot open the window");
    if (fullscreen_ && !madeFull && saverWindow_ == 0) fullScreen_.Set(window_, true);
    if (saverWindow_ == 0) SDL_SetWindowMinimumSize(window_, 320, 240);
    if (!presenter_.Open(window_)) Fail("cannot draw into the window");
    // After the renderer, for which SDL may make the window's X11 window anew.
    WatchForDestruction(window_);
    SDL_StopTextInput();  // key presses only, no text composition
    if (saverWindow_ == 0) ShowCursorAsNeeded();
    ReadDisplayPeriod();
    presenter_.Present(pixels_, palette_);  // the blank page of the new mode
    drawing_ = true;
    stats_.Opened(MonotonicNow());
    nextPresent_ = 0;
  }

  void CloseScreen() override {
    screenshots_.Wait();
    if (window_ == nullptr || RoundsToCome()) return;
    if (settings_.stats && drawing_) {
      stats_.Print(MonotonicNow(), presenter_.Drawing(), presenter_.Vsync(), displayHz_);
      PrintPace();
    }
    presenter_.Close();
    SDL_DestroyWindow(window_);
    StopWatching();
    window_ = nullptr;
    drawing_ = false;
  }

  void WaitUntil(ShowTime show) override {
    // A seek on its way gives its refreshes as fast as the show makes them.
    if (timeline_.Skipping()) return;
    if (window_ != nullptr && timeline_.Holding()) Hold();
    if (timeline_.Skipping()) return;
    const ShowTime when = timeline_.WallTimeFor(show, MonotonicNow());
    // With time to spare the show runs on unseen a little where it has not been, so that seeks
    // forward land at once too; it comes back to this wait.
    if (when - MonotonicNow() > LookAheadSpare) timeline_.LookAhead(LookAheadRefreshes);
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
    const bool presented = timeline_.OnRefresh(number);
    // The scrubber spans the refreshes the viewer's runs have reached, not a look ahead's.
    if (!timeline_.LookingAhead()) Reached(number);
    if (!presented) {
      stats_.CountSkipped();
      return;
    }
    const ShowTime now = MonotonicNow();
    stats_.CountRefresh(now, deadline_);
    if (seekStarted_ != 0) stats_.CountSeek(now - std::exchange(seekStarted_, 0));
    // The frame slot: what this refresh shows, kept for presenting and for a screenshot.
    std::memcpy(pixels_, screen.pixels, PageBytes);
    std::memcpy(palette_, screen.palette, sizeof palette_);
    shown_ = number;
    // Exact pace: at most one picture a refresh period of the host's display, the latest
    // refresh; presenting more would only block on its vsync. The deadlines are absolute, so time
    // blocked here never slows the show. The display's pace presents every refresh, the show
    // slowed or sped to the display's rate.
    if (settings_.pace == Pace::Exact) {
      if (now < nextPresent_ && !repaint_) return;
      nextPresent_ = std::max(nextPresent_ + displayPeriod_, now);
    }
    if (Present()) {
      presentCounts_.Presented(shown_);
      stats_.CountPresenting(MonotonicNow() - now);
    }
  }

  void PollEvents() override {
    if (window_ == nullptr) return;
    // Presses reach the show only at a refresh that is shown, those kept while it was held first.
    if (!timeline_.Skipping()) {
      for (const std::uint8_t code : heldKeys_) timeline_.PressPersonKey(code);
      heldKeys_.clear();
      HandleEvents(false);
    }
    if (WindowDestroyed()) StopShow(0);
  }

 private:
  // In a loop the window stays open between rounds, until the program ends.
  bool RoundsToCome() const {
    const LoopRound* round = settings_.round;
    return !ending_ && round != nullptr && (round->rounds == 0 || round->number < round->rounds);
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
    timeline_.SetPaceFactor(PaceSpeed(settings_.pace, std::int64_t{displayHz_} * 1000));
  }

  // How the refreshes met the presents: judder counted, and the speed of the display's pace.
  void PrintPace() const {
    std::fprintf(stderr,
                 "  pace              %s, the show at %.3f of its speed; refreshes presented "
                 "never %lld, once %lld, twice %lld, more %lld\n",
                 settings_.pace == Pace::Exact ? "exact" : "display",
                 PaceSpeed(settings_.pace, std::int64_t{displayHz_} * 1000),
                 static_cast<long long>(presentCounts_.Never()),
                 static_cast<long long>(presentCounts_.Once()),
                 static_cast<long long>(presentCounts_.Twice()),
                 static_cast<long long>(presentCounts_.More()));
  }

  // The frame slot with the overlays asked for, where the window can be seen; false where not.
  bool Present() {
    repaint_ = false;
    if (window_ == nullptr) return false;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
      return false;
    }
    presented_ = shown_;
    Overlays overlays{showKeys_, nullptr, MonotonicNow() < noticeUntil_ ? RefusedMove : nullptr};
    noticeDrawn_ = overlays.notice != nullptr;
    if (!showInfo_) {
      presenter_.Present(pixels_, palette_, overlays);
      return true;
    }
    OverlayInfo info{timeline_.SceneShown(),
                     shown_,
                     timeline_.Speed(),
                     timeline_.Paused(),
                     timeline_.Seed(),
                     KeyLog(),
                     {},
                     palette_};
    if (const LoopRound* round = settings_.round; round != nullptr) {
      info.round = "round " + std::to_string(round->number);
      if (round->rounds > 0) info.round += " of " + std::to_string(round->rounds);
    }
    info.length = reached_;
    overlays.info = &info;
    presenter_.Present(pixels_, palette_, overlays);
    return true;
  }

  // The show held: the window keeps its picture, presented again when something changed, and its
  // hot keys act at once; the show's own keys wait for its next refresh. Between the events it
  // looks ahead, a slice at a time, until its end is known.
  void Hold() {
    ShowTime since = MonotonicNow();
    while (timeline_.Holding()) {
      const bool noticeOver = noticeDrawn_ && MonotonicNow() >= noticeUntil_;
      if (repaint_ || presented_ != shown_ || noticeOver) Present();
      std::this_thread::sleep_for(HoldInterval);
      const ShowTime now = MonotonicNow();
      stats_.CountHeld(now - since);
      since = now;
      if (WindowDestroyed()) StopShow(0);
      HandleEvents(true);
      if (timeline_.Holding()) timeline_.LookAhead(LookAheadRefreshes);
    }
  }

  void HandleEvents(bool holding) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT || (settings_.endsOnInput && EndsSaver(event))) StopShow(0);
      if (event.type == SDL_KEYDOWN) OnKeyDown(event.key, holding);
      OnMouse(event);
      if (IsDestruction(event)) StopShow(0);
      if (event.type != SDL_WINDOWEVENT) continue;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          ReadDisplayPeriod();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          repaint_ = true;
          break;
        default:
          break;
      }
    }
    SeekForDrag();
  }

  // The furthest refresh this show has given in any of its runs, seen or skipped: the scrubber
  // spans the show up to there. Where its end lies is known only once it is reached, and a
  // person's key press may move it; a drag goes back anywhere, and on as far as the show has been.
  // A loop's next round is another show.
  void Reached(std::int64_t number) {
    if (const LoopRound* round = settings_.round; round != nullptr && round->number != round_) {
      round_ = round->number;
      reached_ = 0;
    }
    reached_ = std::max(reached_, number);
  }

  // The left button pressed on the scrubber while the info is shown, and dragged along it.
  void OnMouse(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && showInfo_) {
          scrub_.Press(Bar(), OutputX(event.button.x), OutputY(event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        scrub_.Move(OutputX(event.motion.x));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) scrub_.Release();
        break;
      default:
        break;
    }
  }

  // The scrubber where the last picture put it.
  ScrubBar Bar() const {
    const int width = presenter_.Width();
    const int height = presenter_.Height();
    return ScrubBarOver(PictureArea(settings_.filter, width, height), OverlayScale(width, height),
                        reached_);
  }

  // The mouse's place in the window's points as a pixel of the output, which has more of them on
  // a display scaled up.
  int OutputX(int x) const {
    int width = 0;
    SDL_GetWindowSize(window_, &width, nullptr);
    return width > 0 ? static_cast<int>(std::int64_t{x} * presenter_.Width() / width) : x;
  }
  int OutputY(int y) const {
    int height = 0;
    SDL_GetWindowSize(window_, nullptr, &height);
    return height > 0 ? static_cast<int>(std::int64_t{y} * presenter_.Height() / height) : y;
  }

  // The refresh the drag asks for, once the timeline has made every move before: one seek on its
  // way at most, to the pointer's latest place.
  void SeekForDrag() {
    if (!timeline_.AtRest()) return;
    const std::int64_t refresh = scrub_.Take();
    if (refresh == 0 || refresh == timeline_.Shown()) return;
    repaint_ = true;
    if (refresh < timeline_.Shown() && !timeline_.RestartsAllowed()) {
      noticeUntil_ = MonotonicNow() + NoticeTime;
      return;
    }
    stats_.Restart();
    seekStarted_ = MonotonicNow();
    timeline_.SeekTo(refresh);
  }

  // A screen saver's end: a key, a click, or the mouse beyond a few pixels from where it was first
  // seen.
  bool EndsSaver(const SDL_Event& event) {
    constexpr int Slack = 4;
    if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN) return true;
    if (event.type != SDL_MOUSEMOTION) return false;
    if (!mouseSeen_) {
      mouseSeen_ = true;
      mouseX_ = event.motion.x;
      mouseY_ = event.motion.y;
    }
    return std::abs(event.motion.x - mouseX_) > Slack || std::abs(event.motion.y - mouseY_) > Slack;
  }

  void OnKeyDown(const SDL_KeyboardEvent& event, bool holding) {
    const KeyAction action = TranslateKey(event.keysym, event.repeat != 0);
    for (const std::uint8_t code : action.codes) {
      if (!holding) {
        timeline_.PressPersonKey(code);
      } else if (heldKeys_.size() < HeldKeysKept) {
        heldKeys_.push_back(code);
      }
    }
    if (action.host != HostKey::None) OnHostKey(action.host);
  }

  void OnHostKey(HostKey key) {
    repaint_ = true;
    // The outputs must see every refresh once: a move back, which would play the show again, is
    // refused, and said so.
    if (MovesBack(key) && !timeline_.RestartsAllowed()) {
      noticeUntil_ = MonotonicNow() + NoticeTime;
      return;
    }
    if (key != HostKey::Screenshot) stats_.Restart();
    // How long the moves that may run the show again take to land, for --stats.
    if (key == HostKey::StepBack || key == HostKey::PreviousScene || key == HostKey::NextScene ||
        key == HostKey::SeekBack || key == HostKey::SeekForward) {
      seekStarted_ = MonotonicNow();
    }
    if (MoveTimeline(key, timeline_)) return;
    switch (key) {
      case HostKey::ToggleFullscreen:
        ToggleFullscreen();
        break;
      case HostKey::Screenshot:
        screenshots_.Save(pixels_, palette_, shown_, settings_.filter);
        break;
      case HostKey::Quit:
        StopShow(0);
      case HostKey::ShowKeys:
        showKeys_ = !showKeys_;
        break;
      case HostKey::ShowInfo:
        showInfo_ = !showInfo_;
        scrub_.Release();
        ShowCursorAsNeeded();
        break;
      default:
        break;
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    fullScreen_.Set(window_, fullscreen_);
    ShowCursorAsNeeded();
    ReadDisplayPeriod();
  }

  // Full screen hides the mouse's pointer, but not while the scrubber is shown.
  void ShowCursorAsNeeded() {
    SDL_ShowCursor(fullscreen_ && !showInfo_ ? SDL_DISABLE : SDL_ENABLE);
  }

  const WindowSettings settings_;
  Timeline& timeline_;
  bool fullscreen_;
  WindowFullScreen fullScreen_;
  bool mouseSeen_ = false;  // where a screen saver first saw the mouse
  int mouseX_ = 0;
  int mouseY_ = 0;
  unsigned long saverWindow_ = 0;  // the screen saver's X11 window, where it draws into one
  bool ending_ = false;            // the host goes, and the window with it
  SDL_Window* window_ = nullptr;
  WindowPresenter presenter_;
  ScreenshotWriter screenshots_;
  WindowStats stats_;
  bool drawing_ = false;
  int displayHz_ = 60;
  ShowTime displayPeriod_ = TimeUnitsPerSecond / 60;
  ShowTime nextPresent_ = 0;
  PresentCounts presentCounts_;
  ShowTime deadline_ = 0;  // the last time waited for: the due time of the coming refresh
  bool repaint_ = false;   // the window needs its picture again: exposed, resized, an overlay
  bool showKeys_ = false;  // F1
  bool showInfo_ = false;  // F2
  ScrubDrag scrub_;
  std::int64_t reached_ = 0;            // the furthest refresh of this show, the scrubber's end
  std::uint64_t round_ = 0;             // the loop's round that reached it
  std::vector<std::uint8_t> heldKeys_;  // pressed for the show while it was held
  ShowTime seekStarted_ = 0;            // when the seek on its way was asked for
  ShowTime noticeUntil_ = 0;            // a refused move is said until then
  bool noticeDrawn_ = false;            // and is on the screen

  std::uint8_t pixels_[PageBytes] = {};
  std::uint8_t palette_[256 * 3] = {};
  std::int64_t shown_ = 0;      // the refresh in the frame slot
  std::int64_t presented_ = 0;  // the refresh last presented
};

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings, std::string& problem) {
  auto host = std::make_unique<WindowHost>(settings);
  if (!host->Start(problem)) return nullptr;
  return host;
}
