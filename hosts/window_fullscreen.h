// The window in full screen and back. Exclusive, in the display's mode at the show's rate, where
// asked for and the display has one; else on the desktop as it is. A window system grants full
// screen through its window manager; where none runs (a bare X server, as in a kiosk), the window
// covers its display by a place and size of its own, and takes back the ones it had after.
#pragma once

#include <SDL.h>

#include <optional>

#include "hosts/window_pace.h"

class WindowFullScreen {
 public:
  WindowFullScreen(bool exclusive, Pace pace) : exclusive_(exclusive), pace_(pace) {}

  // Whether a window made now in desktop full screen (SDL_WINDOW_FULLSCREEN_DESKTOP) is given the
  // display by the window system; where not, the window is made as a window and Set after.
  static bool MadeInDesktopFullScreen(bool exclusive);
  // `window` in full screen, or out of it.
  void Set(SDL_Window* window, bool on);

 private:
  bool SetExclusive(SDL_Window* window);
  bool FindShowMode(SDL_Window* window, SDL_DisplayMode& mode);
  void Cover(SDL_Window* window);

  const bool exclusive_;
  const Pace pace_;
  bool saidNoMode_ = false;       // that the display has no mode at the show's rate
  bool saidNoManager_ = false;    // that exclusive full screen has no manager to grant it
  std::optional<SDL_Rect> left_;  // covering its display itself: the window's place and size before
};
