// The window host's X11 parts, beside SDL: a screen saver's window, whether a window manager
// grants full screen, and the window's destruction from outside. On Windows, window_win32.cpp
// has these functions for the screen saver's preview.
//
// A window destroyed from outside (xdotool windowclose, a crashed window manager, a screen saver
// taking its window away) ends the show as a closed window does. On X11 the first sign of it is
// often an error: SDL, handling the window's unmapping, makes a request on the window that no
// longer exists, and SDL's own error handler passes every error on to Xlib's default one, which
// prints it and exits with 1. So the window's errors are taken here as its destruction, and its
// DestroyNotify as well.
#pragma once

#include <SDL.h>

#include <string>

// A screen saver's X11 window to draw into: `id`, or for 0 the one XSCREENSAVER_WINDOW names, or
// else the root window; watched from here on. 0, with the reason in `problem`, when there is no
// such window or XSCREENSAVER_WINDOW holds something else than a window id. SDL must be started.
unsigned long FindSaverWindow(unsigned long id, std::string& problem);
// Watches `window` where it is an X11 window; other window systems tell of a closed window
// through SDL_QUIT.
void WatchForDestruction(SDL_Window* window);
// After the watched window is destroyed by the program: waits for the answers to its last
// requests, so that errors about a window already gone come while they are still taken here.
void StopWatching();
// Whether the watched window is gone.
bool WindowDestroyed();
// Whether an event says that the watched window is destroyed. (Xlib's names stay in the .cpp:
// they clash with the show's.)
bool IsDestruction(const SDL_Event& event);
// The video drivers SDL tries, before SDL starts: on Linux, without a Wayland display, X11 and
// the console's; elsewhere SDL's own choice.
void ChooseVideoDrivers();
// Whether the window system puts a window in full screen when asked: on X11, whether a window
// manager runs that does (a bare X server, as in a kiosk, has none); elsewhere always.
bool FullScreenGranted();
