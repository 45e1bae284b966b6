// A screen saver's window for the window host to draw into: found by its id (or by
// XSCREENSAVER_WINDOW, or the root window), and watched on an X11 connection of its own, so that
// its destruction ends the show as a closed window does, and without the X errors of a picture
// that was on its way to it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

class SaverWindow {
 public:
  virtual ~SaverWindow() = default;
  // An SDL window over it, for the host to draw into and to destroy; null, with SDL's error,
  // when SDL cannot take it.
  virtual SDL_Window* Attach() = 0;
};

// The window `id`, or for 0 the one XSCREENSAVER_WINDOW names, or else the root window. Null,
// with the reason in `problem`, when there is no such window. SDL must be started. (The file
// includes nothing of the display layer: Xlib has a Screen of its own.)
std::unique_ptr<SaverWindow> FindSaverWindow(unsigned long id, std::string& problem);
