// The window host (SDL2): the show in a resizable window at the 4:3 shape of a VGA monitor, the
// monotonic clock it sleeps on, and the keyboard as the PC's BIOS would queue it. The only file
// of the program that includes SDL.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "hosts/window_host.h"
#include "output/png_writer.h"
#include "output/scale_taps.h"

namespace {

// A screenshot is the picture at 1280 × 960, four screen pixels to a VGA pixel across.
constexpr int ShotWidth = 1280;
constexpr int ShotHeight = 960;

// A wait sleeps in steps of at most 4 ms, handling the window's events between them, until a
// millisecond before its deadline; then it naps once more, to 0.2 ms before, and spins the rest,
// since the kernel's sleeps may overshoot by some tens of microseconds.
constexpr ShowTime PumpInterval = 4 * TimeUnitsPerMs;
constexpr ShowTime NapTime = TimeUnitsPerMs;
constexpr ShowTime SpinTime = TimeUnitsPerMs / 5;

// A refresh this late has missed its deadline.
constexpr ShowTime MissLimit = RefreshPeriod / 2;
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

double Milliseconds(ShowTime units) {
  return static_cast<double>(units) / TimeUnitsPerMs;
}

// 320 × 200 fill a 4:3 monitor, each pixel 1.2 times as tall as wide: the largest 4:3 rectangle
// of the output, centred, with black bars on the other two sides.
SDL_Rect PictureRect(int width, int height) {
  SDL_Rect rect{0, 0, width, height};
  if (width * 3 > height * 4) {
    rect.w = (height * 8 + 3) / 6;
  } else {
    rect.h = (width * 6 + 4) / 8;
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

// ---- The keyboard ----

// Shift on the US layout of the PC keyboard.
char Shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  static const char plain[] = "1234567890-=[]\\;',./`";
  static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (const char* p = std::strchr(plain, c); p != nullptr) return shifted[p - plain];
  return c;
}

// The ASCII code that the BIOS queues for a key, or -1 when the key has none.
int AsciiCode(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  SDL_Keycode sym = key.sym;
  // A key of a non-Latin layout gives the letter or digit at its place on a US keyboard.
  if (sym >= 128 && (sym & SDLK_SCANCODE_MASK) == 0) {
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
      sym = 'a' + (key.scancode - SDL_SCANCODE_A);
    } else if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
      sym = '1' + (key.scancode - SDL_SCANCODE_1);
    } else if (key.scancode == SDL_SCANCODE_0) {
      sym = '0';
    }
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    default:
      break;
  }
  if (numLock) {
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + (sym - SDLK_KP_1);
    if (sym == SDLK_KP_0) return '0';
    if (sym == SDLK_KP_PERIOD) return '.';
  }
  if (sym < 32 || sym > 126) return -1;
  const char c = static_cast<char>(sym);
  const bool letter = c >= 'a' && c <= 'z';
  if (ctrl && letter) return c - 'a' + 1;  // Ctrl+A .. Ctrl+Z are 1 .. 26, Ctrl+C is 3
  bool shift = (key.mod & KMOD_SHIFT) != 0;
  if (letter && (key.mod & KMOD_CAPS) != 0) shift = !shift;
  return static_cast<unsigned char>(shift ? Shifted(c) : c);
}

// The PC scan code of a key without ASCII code (the BIOS queues 0, then it), or 0 for none.
int PcScanCode(SDL_Scancode scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return 59 + (scancode - SDL_SCANCODE_F1);
  }
  switch (scancode) {
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    default:
      break;
  }
  if (numLock) return 0;
  // Without Num Lock the keypad is the cursor block, with 5 in its middle.
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_5:
      return 76;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    default:
      return 0;
  }
}

// ---- The window's scaling done by the processor ----

// For the window's framebuffer where no graphics card draws, and for screenshots. Every output
// pixel is a blend of at most two columns and two rows of the page: each row of the page is
// scaled across once, and an output row is a copy of one such line or a blend of two.
class PictureScaler {
 public:
  void Resize(int width, int height, WindowFilter filter) {
    if (width == width_ && height == height_ && filter == filter_) return;
    width_ = width;
    height_ = height;
    filter_ = filter;
    across_ = ScaleTaps(ScreenWidth, width, filter);
    down_ = ScaleTaps(ScreenHeight, height, filter);
    lines_.assign(std::size_t(ScreenHeight) * width, 0);
  }

  // The page through `colours` (32-bit pixels of 8-bit channels, in the order of the output)
  // into `out`, `pitch` bytes a row.
  void Draw(const std::uint8_t* pixels, const std::uint32_t* colours, std::uint8_t* out,
            int pitch) {
    for (int y = 0; y < ScreenHeight; ++y) {
      const std::uint8_t* row = pixels + y * ScreenWidth;
      std::uint32_t* line = Line(y);
      for (int x = 0; x < width_; ++x) {
        const Tap& c = across_[x];
        line[x] = Blend(colours[row[c.a]], colours[row[c.b]], c.t);
      }
    }
    for (int y = 0; y < height_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
      const Tap& d = down_[y];
      const std::uint32_t* upper = Line(d.a);
      if (d.t == 0) {
        std::memcpy(row, upper, width_ * 4u);
        continue;
      }
      MixLines(upper, Line(d.b), d.t, row);
    }
  }

 private:
  using Tap = ScaleTap;

  // The four 8-bit channels of a and b mixed, two at a time in 16-bit lanes, rounded.
  static std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    const std::uint32_t even =
        (((a & 0xFF00FFu) * (256 - t) + (b & 0xFF00FFu) * t + 0x800080u) >> 8) & 0xFF00FFu;
    const std::uint32_t odd =
        (((a >> 8) & 0xFF00FFu) * (256 - t) + ((b >> 8) & 0xFF00FFu) * t + 0x800080u) & 0xFF00FF00u;
    return even | odd;
  }

  // A whole output row mixed from two lines, channel by channel as Mix does: as plain bytes the
  // loop runs on many channels at once.
  void MixLines(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t t,
                std::uint32_t* out) const {
    const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
    const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
    auto* mixed = reinterpret_cast<std::uint8_t*>(out);
    const auto keep = static_cast<std::uint16_t>(256 - t);
    const auto take = static_cast<std::uint16_t>(t);
    const int bytes = width_ * 4;  // read once: the byte writes could otherwise change it
    for (int i = 0; i < bytes; ++i) {
      mixed[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take + 128) >> 8);
    }
  }

  static std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    return t == 0 ? a : Mix(a, b, t);
  }

  std::uint32_t* Line(int y) { return &lines_[std::size_t(y) * width_]; }

  int width_ = 0;
  int height_ = 0;
  WindowFilter filter_ = WindowFilter::Sharp;
  std::vector<Tap> across_;
  std::vector<Tap> down_;
  std::vector<std::uint32_t> lines_;  // each row of the page scaled across
};

// The page at 1280 × 960 as red, green, blue: the picture the window shows at that size.
std::vector<std::uint8_t> Screenshot(const std::uint8_t* pixels, const std::uint8_t* dac,
                                     WindowFilter filter) {
  std::uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = std::uint32_t{ExpandComponent(dac[3 * i])} |
                 std::uint32_t{ExpandComponent(dac[3 * i + 1])} << 8 |
                 std::uint32_t{ExpandComponent(dac[3 * i + 2])} << 16;
  }
  PictureScaler scaler;
  scaler.Resize(ShotWidth, ShotHeight, filter);
  std::vector<std::uint32_t> picture(std::size_t{ShotWidth} * ShotHeight);
  scaler.Draw(pixels, colours, reinterpret_cast<std::uint8_t*>(picture.data()), ShotWidth * 4);
  std::vector<std::uint8_t> rgb(picture.size() * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = static_cast<std::uint8_t>(picture[i] >> (8 * c));
  }
  return rgb;
}

// ---- The host ----

class WindowHost final : public Host {
 public:
  explicit WindowHost(const WindowSettings& settings)
      : settings_(settings), fullscreen_(settings.fullscreen), started_(MonotonicNow()) {}

  ~WindowHost() override {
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
    return true;
  }

  void OpenScreen() override {
    showStart_ = MonotonicNow();
    if (window_ != nullptr) return;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("bowaluret", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings_.scale * 320, settings_.scale * 240, flags);
    if (window_ == nullptr) Fail("cannot open the window");
    SDL_SetWindowMinimumSize(window_, 320, 240);
    if (!ChooseDrawing()) Fail("cannot draw into the window");
    SDL_StopTextInput();  // key presses only, no text composition
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    ReadDisplayPeriod();
    Present();  // the blank page of the new mode
    drawing_ = true;
    opened_ = MonotonicNow();
    cpuOpened_ = std::clock();
    nextPresent_ = 0;
    showStart_ = opened_;
  }

  void CloseScreen() override {
    if (shot_.joinable()) shot_.join();
    if (window_ == nullptr) return;
    if (settings_.stats && drawing_) PrintStats();
    if (prescale_ != nullptr) SDL_DestroyTexture(prescale_);
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    prescale_ = nullptr;
    source_ = nullptr;
    renderer_ = nullptr;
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
    CountRefresh(now);
    // The frame slot: what this refresh shows, kept for presenting and for a screenshot.
    std::memcpy(pixels_, screen.pixels, PageBytes);
    std::memcpy(palette_, screen.palette, sizeof palette_);
    shown_ = number;
    if (window_ == nullptr || now < nextPresent_) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    // At most one picture a refresh period of the host's display: presenting more would only
    // block on its vsync. The deadlines are absolute, so time blocked here never slows the show.
    nextPresent_ = std::max(nextPresent_ + displayPeriod_, now);
    Present();
    const ShowTime spent = MonotonicNow() - now;
    presenting_ += spent;
    worstPresenting_ = std::max(worstPresenting_, spent);
    ++presented_;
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

  // The graphics card draws the picture where there is one, with vsync. Where OpenGL would be
  // drawn by the processor anyway (Mesa's llvmpipe on a machine without a card, as under Xvfb),
  // the processor scales the picture itself into the window's framebuffer: the same picture for
  // a fraction of the work. SDL_RENDER_DRIVER names a renderer to use in any case.
  bool ChooseDrawing() {
    const bool named = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!named && !GraphicsCardPresent() && FramebufferUsable()) return true;
    renderer_ = SDL_CreateRenderer(
        window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ != nullptr && !named && DrawnByProcessor(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (renderer_ == nullptr && !named && FramebufferUsable()) return true;
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    SDL_GetRendererInfo(renderer_, &info_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth, ScreenHeight);
    if (source_ == nullptr) return false;
    SDL_SetTextureScaleMode(source_, settings_.filter == WindowFilter::Smooth
                                         ? SDL_ScaleModeLinear
                                         : SDL_ScaleModeNearest);
    return true;
  }

  // Whether OpenGL could draw on a graphics card here: Mesa draws on one through a render node
  // of the kernel, NVIDIA's driver through a device of its own. Without either, OpenGL is drawn
  // by the processor, and loading it only to learn that takes a tenth of a second at start-up.
  static bool GraphicsCardPresent() {
#ifdef __linux__
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
      if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", error);
#else
    return true;
#endif
  }

  // The scaler writes 32-bit pixels of four 8-bit channels.
  bool FramebufferUsable() {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr && surface->format->BytesPerPixel == 4 &&
           SDL_PIXELLAYOUT(surface->format->format) == SDL_PACKEDLAYOUT_8888;
  }

  static bool DrawnByProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    if (name == nullptr) return false;
    const std::string text = reinterpret_cast<const char*>(name);
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
      if (text.find(rasteriser) != std::string::npos) return true;
    }
    return false;
  }

  void ReadDisplayPeriod() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    displayHz_ = known ? mode.refresh_rate : 60;  // a display that does not say is taken as 60 Hz
    displayPeriod_ = TimeUnitsPerSecond / displayHz_;
  }

  // ---- Presenting ----

  void Present() {
    if (renderer_ != nullptr) {
      PresentThroughRenderer();
    } else {
      PresentIntoFramebuffer();
    }
  }

  void PresentThroughRenderer() {
    // The DAC's 6-bit components as the 8 bits of today's screens, for all 256 entries.
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = 0xFF000000u | Uint32{ExpandComponent(palette_[3 * i])} << 16 |
                   Uint32{ExpandComponent(palette_[3 * i + 1])} << 8 |
                   Uint32{ExpandComponent(palette_[3 * i + 2])};
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(source_, nullptr, &texels, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(texels) + y * pitch);
      const std::uint8_t* indices = pixels_ + y * ScreenWidth;
      for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[indices[x]];
    }
    SDL_UnlockTexture(source_);

    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect rect = PictureRect(width, height);
    SDL_Texture* picture = source_;
    if (settings_.filter == WindowFilter::Sharp && Prescale(rect)) {
      SDL_SetRenderTarget(renderer_, prescale_);
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      picture = prescale_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &rect);
    SDL_RenderPresent(renderer_);
  }

  void PresentIntoFramebuffer() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
    if (surface == nullptr) return;
    const SDL_Rect rect = PictureRect(surface->w, surface->h);
    const int right = rect.x + rect.w;
    const int bottom = rect.y + rect.h;
    const SDL_Rect bars[4] = {{0, 0, surface->w, rect.y},
                              {0, bottom, surface->w, surface->h - bottom},
                              {0, rect.y, rect.x, rect.h},
                              {right, rect.y, surface->w - right, rect.h}};
    SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] =
          SDL_MapRGB(surface->format, ExpandComponent(palette_[3 * i]),
                     ExpandComponent(palette_[3 * i + 1]), ExpandComponent(palette_[3 * i + 2]));
    }
    scaler_.Resize(rect.w, rect.h, settings_.filter);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    scaler_.Draw(pixels_, colours,
                 static_cast<std::uint8_t*>(surface->pixels) + rect.y * surface->pitch + rect.x * 4,
                 surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  // The texture of the sharp filter's whole-number enlargement, made anew when the size changes.
  bool Prescale(const SDL_Rect& rect) {
    int across = PrescaleFactor(rect.w, ScreenWidth);
    int down = PrescaleFactor(rect.h, ScreenHeight);
    if (info_.max_texture_width > 0) across = std::min(across, info_.max_texture_width / 320);
    if (info_.max_texture_height > 0) down = std::min(down, info_.max_texture_height / 200);
    if (prescale_ != nullptr && across == prescaleAcross_ && down == prescaleDown_) return true;
    if (prescale_ != nullptr) SDL_DestroyTexture(prescale_);
    prescale_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  ScreenWidth * across, ScreenHeight * down);
    if (prescale_ == nullptr) return false;
    SDL_SetTextureScaleMode(prescale_, SDL_ScaleModeLinear);
    prescaleAcross_ = across;
    prescaleDown_ = down;
    return true;
  }

  // ---- Keys ----

  void OnKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    // The host's own keys never reach the show.
    if (((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && alt) || key.sym == SDLK_F11) {
      if (event.repeat == 0) ToggleFullscreen();
      return;
    }
    if (key.sym == SDLK_F12) {
      if (event.repeat == 0) SaveScreenshot();
      return;
    }
    if (key.scancode == SDL_SCANCODE_PAUSE) {
      // Ctrl+Break queues a zero word; Pause alone queues nothing on the PC.
      if ((key.mod & KMOD_CTRL) != 0) {
        PressKey(0);
        PressKey(0);
      }
      return;
    }
    if (const int code = AsciiCode(key); code >= 0) {
      PressKey(static_cast<std::uint8_t>(code));
    } else if (const int scan = PcScanCode(key.scancode, (key.mod & KMOD_NUM) != 0); scan != 0) {
      PressKey(0);
      PressKey(static_cast<std::uint8_t>(scan));
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    ReadDisplayPeriod();
  }

  // The refresh in the frame slot at 1280 × 960, made and written by a thread of its own so
  // that the show does not stall for it.
  void SaveScreenshot() {
    if (shot_.joinable()) shot_.join();
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[80];
    std::snprintf(name, sizeof name, "bowaluret-%s-r%06lld.png", stamp,
                  static_cast<long long>(shown_));
    shot_ = std::thread([pixels = std::vector<std::uint8_t>(pixels_, pixels_ + PageBytes),
                         dac = std::vector<std::uint8_t>(palette_, palette_ + sizeof palette_),
                         path = std::string(name), filter = settings_.filter] {
      const std::vector<std::uint8_t> rgb = Screenshot(pixels.data(), dac.data(), filter);
      std::string problem;
      if (WriteRgbPng(path, ShotWidth, ShotHeight, rgb.data(), problem)) {
        std::error_code error;
        const std::filesystem::path where = std::filesystem::absolute(path, error);
        std::fprintf(stderr, "bowaluret: screenshot saved as %s\n",
                     error ? path.c_str() : where.c_str());
      } else {
        std::fprintf(stderr, "bowaluret: %s\n", problem.c_str());
      }
    });
  }

  // ---- Statistics ----

  void CountRefresh(ShowTime now) {
    // Refresh k + 1 is due one period after refresh k; a schedule started afresh after a long
    // stall counts as a miss as well.
    const ShowTime due = refreshes_ == 0 ? deadline_ : std::min(deadline_, due_ + RefreshPeriod);
    if (now - due > MissLimit) ++missed_;
    due_ = deadline_;
    if (refreshes_ == 0) {
      firstRefresh_ = now;
    } else {
      const double interval = Milliseconds(now - lastRefresh_);
      // Welford's running mean and variance.
      const double delta = interval - meanInterval_;
      meanInterval_ += delta / static_cast<double>(refreshes_);
      squares_ += delta * (interval - meanInterval_);
      worstInterval_ = std::max(worstInterval_, interval);
    }
    lastRefresh_ = now;
    ++refreshes_;
  }

  void PrintStats() const {
    const ShowTime closed = MonotonicNow();
    const double show = Milliseconds(closed - opened_) / 1000;
    const double cpu = static_cast<double>(std::clock() - cpuOpened_) / CLOCKS_PER_SEC;
    const double cpuAll = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    // SDL's own renderer claims vsync, but the framebuffer it draws into has none.
    const bool vsync = renderer_ != nullptr && (info_.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                       std::strcmp(info_.name, "software") != 0;
    const std::string drawing =
        renderer_ != nullptr ? std::string(info_.name) + " renderer" : "scaled by the processor";
    std::fprintf(stderr, "bowaluret: window statistics (%s, vsync %s, display %d Hz)\n",
                 drawing.c_str(), vsync ? "on" : "off", displayHz_);
    std::fprintf(stderr, "  refreshes         %lld, %lld of them presented\n",
                 static_cast<long long>(refreshes_), static_cast<long long>(presented_));
    if (presented_ > 0) {
      std::fprintf(stderr, "  presenting        mean %.3f ms, worst %.3f ms\n",
                   Milliseconds(presenting_) / static_cast<double>(presented_),
                   Milliseconds(worstPresenting_));
    }
    std::fprintf(stderr, "  deadlines missed  %lld (a refresh more than %.3f ms late)\n",
                 static_cast<long long>(missed_), Milliseconds(MissLimit));
    if (refreshes_ >= 2) {
      const double deviation = std::sqrt(squares_ / static_cast<double>(refreshes_ - 1));
      std::fprintf(stderr, "  refresh interval  mean %.3f ms, sd %.3f ms, worst %.3f ms\n",
                   meanInterval_, deviation, worstInterval_);
    }
    if (refreshes_ >= 1) {
      std::fprintf(stderr, "  first refresh     %.1f ms after start\n",
                   Milliseconds(firstRefresh_ - started_));
    }
    std::fprintf(stderr,
                 "  cpu time          %.3f s in the show's %.3f s, %.1f %%; %.3f s in all\n", cpu,
                 show, show > 0 ? 100 * cpu / show : 0.0, cpuAll);
  }

  const WindowSettings settings_;
  bool fullscreen_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_RendererInfo info_{};
  SDL_Texture* source_ = nullptr;
  SDL_Texture* prescale_ = nullptr;
  PictureScaler scaler_;  // where no renderer draws
  bool drawing_ = false;
  int prescaleAcross_ = 0;
  int prescaleDown_ = 0;
  int displayHz_ = 60;
  ShowTime displayPeriod_ = TimeUnitsPerSecond / 60;
  ShowTime nextPresent_ = 0;

  std::uint8_t pixels_[PageBytes] = {};
  std::uint8_t palette_[256 * 3] = {};
  std::int64_t shown_ = 0;
  std::thread shot_;

  ShowTime started_;
  ShowTime opened_ = 0;
  ShowTime showStart_ = 0;  // the wall time of show time 0
  std::clock_t cpuOpened_ = 0;
  ShowTime deadline_ = 0;  // the last time waited for: the due time of the coming refresh
  ShowTime due_ = 0;
  ShowTime firstRefresh_ = 0;
  ShowTime lastRefresh_ = 0;
  std::int64_t refreshes_ = 0;
  std::int64_t presented_ = 0;
  ShowTime presenting_ = 0;
  ShowTime worstPresenting_ = 0;
  std::int64_t missed_ = 0;
  double meanInterval_ = 0;
  double squares_ = 0;
  double worstInterval_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings, std::string& problem) {
  auto host = std::make_unique<WindowHost>(settings);
  if (!host->Start(problem)) return nullptr;
  return host;
}
