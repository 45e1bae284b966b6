// The screen saver's window: SDL draws into it as into a window of its own, while a thread waits
// on a connection of our own for the window's destruction and then asks the host to quit. Xlib's
// error handler is the process's own, so it is ours as well: an error about the window once it
// has gone is expected and kept quiet, any other goes on to the handler before it.
#include "hosts/window_embed.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<unsigned long> Watched{0};  // the saver's window
std::atomic<bool> Gone{false};          // it has been destroyed
XErrorHandler EarlierHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  const bool aboutWatched = Watched != 0 && error->resourceid == Watched;
  if (aboutWatched && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    Gone = true;
    return 0;
  }
  return EarlierHandler != nullptr ? EarlierHandler(display, error) : 0;
}

// The id in XSCREENSAVER_WINDOW, decimal or hexadecimal after 0x; 0 when it names none.
unsigned long IdFromEnvironment() {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  return *end == '\0' ? id : 0;
}

class WatchedWindow final : public SaverWindow {
 public:
  WatchedWindow(Display* display, unsigned long id) : display_(display), id_(id) {
    watcher_ = std::thread([this] { Watch(); });
  }

  ~WatchedWindow() override {
    stopping_ = true;
    watcher_.join();
    XCloseDisplay(display_);
  }

  // SDL takes the X11 window's id in the place of a pointer.
  SDL_Window* Attach() override {
    const auto id = static_cast<std::uintptr_t>(id_);
    return SDL_CreateWindowFrom(
        reinterpret_cast<const void*>(id));  // NOLINT(performance-no-int-to-ptr)
  }

 private:
  // Until the window has gone or the host lets go of it; a tenth of a second at the most between
  // looks at the flag of the error handler and at `stopping_`.
  void Watch() {
    pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
    while (!stopping_) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == id_) Gone = true;
      }
      if (Gone) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return;
      }
      poll(&connection, 1, 100);
    }
  }

  Display* const display_;
  const unsigned long id_;
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace

std::unique_ptr<SaverWindow> FindSaverWindow(unsigned long id, std::string& problem) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    problem = "no X11 display for the screen saver's window";
    return nullptr;
  }
  if (id == 0) id = IdFromEnvironment();
  if (id == 0) id = DefaultRootWindow(display);
  Watched = id;
  if (EarlierHandler == nullptr) EarlierHandler = XSetErrorHandler(OnXError);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, id, &attributes) == 0) {
    XCloseDisplay(display);
    char text[64];
    std::snprintf(text, sizeof text, "no window 0x%lx to draw into", id);
    problem = text;
    return nullptr;
  }
  XSelectInput(display, id, StructureNotifyMask);
  XSync(display, False);
  if (Gone) {
    XCloseDisplay(display);
    problem = "the window to draw into has gone";
    return nullptr;
  }
  return std::make_unique<WatchedWindow>(display, id);
}
