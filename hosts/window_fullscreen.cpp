// Full screen: SDL's where the window system grants it, the window's own place and size where not.
#include "hosts/window_fullscreen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hosts/window_modes.h"
#include "hosts/window_x11.h"

bool WindowFullScreen::MadeInDesktopFullScreen(bool exclusive) {
  return !exclusive && FullScreenGranted();
}

void WindowFullScreen::Set(SDL_Window* window, bool on) {
  if (!on && left_) {
    SDL_SetWindowSize(window, left_->w, left_->h);
    SDL_SetWindowPosition(window, left_->x, left_->y);
    left_.reset();
    return;
  }
  if (on && !FullScreenGranted()) {
    if (exclusive_ && !saidNoManager_) {
      std::fprintf(stderr,
                   "bowaluret: no window manager to grant exclusive full screen; the window "
                   "covers the desktop as it is\n");
      saidNoManager_ = true;
    }
    Cover(window);
    return;
  }
  if (on && exclusive_ && SetExclusive(window)) return;
  SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// In the display's mode at the show's rate; false where there is none or it cannot be had.
bool WindowFullScreen::SetExclusive(SDL_Window* window) {
  SDL_DisplayMode mode{};
  if (!FindShowMode(window, mode)) return false;
  if (SDL_SetWindowDisplayMode(window, &mode) == 0 &&
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
    return true;
  }
  std::fprintf(stderr,
               "bowaluret: cannot switch the display to %dx%d at %d Hz (%s); using desktop full "
               "screen\n",
               mode.w, mode.h, mode.refresh_rate, SDL_GetError());
  return false;
}

// The window's display's mode at the show's rate, into `mode`; false where it has none, said on
// stderr the first time.
bool WindowFullScreen::FindShowMode(SDL_Window* window, SDL_DisplayMode& mode) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode desktop{};
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0) desktop = {};
  std::vector<SDL_DisplayMode> listed;
  std::vector<DisplayMode> modes;
  for (int i = 0; display >= 0 && i < SDL_GetNumDisplayModes(display); ++i) {
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    listed.push_back(mode);
    modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  // The display's pace at a multiple would run the show that many times too fast.
  const int largest = pace_ == Pace::Exact ? LargestShowMultiple : 1;
  if (const auto chosen = ChooseShowMode(modes, desktop.w, desktop.h, largest)) {
    mode = listed[*chosen];
    return true;
  }
  if (!saidNoMode_) {
    std::fprintf(stderr,
                 "bowaluret: no display mode near 70.086 Hz%s in the desktop's shape (modes: %s); "
                 "using desktop full screen\n",
                 largest > 1 ? " or a multiple of it" : "", ListRates(modes).c_str());
    saidNoMode_ = true;
  }
  return false;
}

// Without a manager the window's place and size are its own to set, and on top it stays.
void WindowFullScreen::Cover(SDL_Window* window) {
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) != 0) return;
  SDL_Rect before{};
  SDL_GetWindowPosition(window, &before.x, &before.y);
  SDL_GetWindowSize(window, &before.w, &before.h);
  if (!left_) left_ = before;
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
  SDL_RaiseWindow(window);
}
