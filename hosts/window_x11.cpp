// The window's destruction from outside, on X11: one error handler for the process (Xlib has no
// other), chained before SDL's, and the window's DestroyNotify through SDL's own connection; and
// the connection's loss.
#include "hosts/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "display/problem.h"
#include "hosts/window_id.h"
#include "output/output_file.h"

namespace {

Display* WatchedDisplay = nullptr;  // SDL's connection
Window Watched = 0;
std::atomic<bool> Destroyed = false;
XErrorHandler Previous = nullptr;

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

// A lost connection to the X server (the server gone, the program's client killed) cannot be
// survived: Xlib ends the program after this handler. The outputs go first, as in a failed run
// (their temporary files removed, an encoder killed), and one line says why.
int OnConnectionLost(Display* display) {
  AbandonLiveOutputs();
  std::fprintf(stderr, "bowaluret: the connection to the X display %s was lost\n",
               DisplayString(display));
  std::fflush(stderr);
  _exit(1);
}

// From here on the errors about `window` are its destruction.
void Watch(Window window) {
  if (window != Watched) Destroyed = false;
  Watched = window;
  if (Previous == nullptr) Previous = XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

// The window XSCREENSAVER_WINDOW names, the root window where it names none, or 0 with the reason
// in `problem` where it holds anything but a window id.
unsigned long IdFromEnvironment(Display* display, std::string& problem) {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  if (text == nullptr || *text == '\0') return DefaultRootWindow(display);
  if (const std::optional<std::uint32_t> id = ParseWindowId(text)) return *id;
  problem =
      "XSCREENSAVER_WINDOW is no window id (decimal, or hexadecimal after 0x, of 32 bits): '" +
      OneLine(text) + "'";
  return 0;
}

// Asked of a window that may be gone: its error is an answer, not a fault.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

// The items of a 32-bit property of `window`, empty where it has none (or the window is gone).
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  const Atom atom = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

}  // namespace

unsigned long FindSaverWindow(unsigned long id, std::string& problem) {
  // SDL's connection comes with its first window; the window is looked for on one of our own.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    problem = "no X11 display for the screen saver's window";
    return 0;
  }
  if (id == 0) id = IdFromEnvironment(display, problem);
  if (id == 0) {
    XCloseDisplay(display);
    return 0;
  }
  Watch(id);
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(display, id, &attributes) != 0;
  XCloseDisplay(display);
  if (!found) {
    char text[64];
    std::snprintf(text, sizeof text, "no window 0x%lx to draw into", id);
    problem = text;
    return 0;
  }
  return id;
}

void WatchForDestruction(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  WatchedDisplay = info.info.x11.display;
  Watch(info.info.x11.window);
  // The window's DestroyNotify comes as a window-system event. SDL asks for it on the windows it
  // makes, not on one it is given.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(WatchedDisplay, Watched, &attributes) != 0) {
    XSelectInput(WatchedDisplay, Watched, attributes.your_event_mask | StructureNotifyMask);
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void StopWatching() {
  if (Watched == 0) return;
  if (WatchedDisplay != nullptr) XSync(WatchedDisplay, False);
  Watched = 0;
  WatchedDisplay = nullptr;
}

bool WindowDestroyed() {
  return Destroyed;
}

bool IsDestruction(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xevent = event.syswm.msg->msg.x11.event;
  if (xevent.type != DestroyNotify || xevent.xdestroywindow.window != Watched) return false;
  Destroyed = true;
  return true;
}

void ChooseVideoDrivers() {
  // A Wayland display is reached through XDG_RUNTIME_DIR unless named by a full path. Without
  // either there is none, and trying one only adds the Wayland library's own complaint to
  // our one line; the drivers that could still find a display are tried alone.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr &&
      (wayland == nullptr || wayland[0] != '/')) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  }
}

bool FullScreenGranted() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;
  // A manager names its own window on the root window, and again on that window itself: a name
  // left behind by a manager that has gone names a window that is gone too.
  const XErrorHandler before = XSetErrorHandler(IgnoreError);
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> manager =
      Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  bool granted = false;
  if (manager.size() == 1 &&
      Property(display, manager[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == manager) {
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const std::vector<unsigned long> supported = Property(display, root, "_NET_SUPPORTED", XA_ATOM);
    granted = std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
  }
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return granted;
}
