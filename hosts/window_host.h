// The window host (SDL2): the show in a resizable window at the 4:3 shape of a VGA monitor. Its
// settings and its maker, for the program and the window's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host.h"
#include "hosts/window_pace.h"
#include "output/scaler.h"
#include "show/rounds.h"
#include "show/timeline.h"

struct WindowSettings {
  int scale = 3;  // the window opens at scale × (320 × 240)
  bool fullscreen = false;
  bool exclusive = false;  // full screen in a display mode at the show's rate, where there is one
  ScaleFilter filter = ScaleFilter::Sharp;  // how 320 × 200 fills the window's 4:3 rectangle
  Pace pace = Pace::Exact;                  // which refresh each of the display's vblanks shows
  bool stats = false;                       // timing figures on stderr when the window closes
  Timeline* timeline = nullptr;             // the transport and the pacing of the show
  const LoopRound* round = nullptr;         // set while the show plays in a loop
  // A screen saver's window to draw into instead of a window of our own, without handling keys:
  // the X11 window `windowId`, or with `rootWindow` the one XSCREENSAVER_WINDOW names, else the
  // root window.
  bool rootWindow = false;
  unsigned long windowId = 0;
  // A screen saver in a window of its own (Windows' /s): a key, a click or a mouse move beyond a
  // few pixels ends the show.
  bool endsOnInput = false;
};

// Whether the settings ask for a screen saver's window rather than a window of our own.
inline bool DrawsIntoSaverWindow(const WindowSettings& settings) {
  return settings.rootWindow || settings.windowId != 0;
}

// Null, with the reason in `problem`, when no window can be opened here.
std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings, std::string& problem);
