// The window's destruction from outside, on X11.
#include "hosts/window_x11.h"

#include <SDL_syswm.h>

#include <atomic>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);

Display* WatchedDisplay = nullptr;
Window Watched = 0;
Sync SyncDisplay = nullptr;
std::atomic<bool> Destroyed = false;
ErrorHandler Previous = nullptr;

// An error that names the watched window, or any window or drawable once it is gone, is the
// destruction itself; every other error goes on to the handler before (SDL's, then Xlib's).
int OnError(Display* display, XErrorEvent* error) {
  const bool gone =
      Destroyed && (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (Watched != 0 && (error->resourceid == Watched || gone)) {
    Destroyed = true;
    return 0;
  }
  return Previous != nullptr ? Previous(display, error) : 0;
}

#endif

}  // namespace

void WatchForDestruction(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL's X11 driver has loaded Xlib already; this only finds it again.
  static void* const xlib = SDL_LoadObject("libX11.so.6");
  if (xlib == nullptr) return;
  const auto set = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
  if (set == nullptr) return;
  SyncDisplay = reinterpret_cast<Sync>(SDL_LoadFunction(xlib, "XSync"));
  WatchedDisplay = info.info.x11.display;
  Watched = info.info.x11.window;
  Destroyed = false;
  if (Previous == nullptr) Previous = set(OnError);
  // The window's DestroyNotify comes as a window-system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  static_cast<void>(window);
#endif
}

void StopWatching() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (Watched == 0) return;
  if (SyncDisplay != nullptr) SyncDisplay(WatchedDisplay, False);
  Watched = 0;
  WatchedDisplay = nullptr;
#endif
}

bool WindowDestroyed() {
#if defined(SDL_VIDEO_DRIVER_X11)
  return Destroyed;
#else
  return false;
#endif
}

bool IsDestruction(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xevent = event.syswm.msg->msg.x11.event;
  if (xevent.type != DestroyNotify || xevent.xdestroywindow.window != Watched) return false;
  Destroyed = true;
  return true;
#else
  static_cast<void>(event);
  return false;
#endif
}
