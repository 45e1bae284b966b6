// A window as a screen saver makes one for its display modes: at a given place and size, grey,
// its id printed once it is on the screen; it is destroyed on SIGTERM.
//   saver_window X Y WIDTH HEIGHT
#include <X11/Xlib.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: saver_window X Y WIDTH HEIGHT\n");
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "saver_window: no display\n");
    return 1;
  }
  XSetWindowAttributes attributes = {};
  attributes.background_pixel = 0x808080;
  attributes.override_redirect = True;
  const Window window = XCreateWindow(
      display, DefaultRootWindow(display), std::atoi(argv[1]), std::atoi(argv[2]),
      static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  int signal = 0;
  sigwait(&signals, &signal);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
