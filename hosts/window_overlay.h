// The boxes that the window draws over the presented picture, never into the show's pages: F1
// lists the hot keys, F2 tells where the show is (its scene, refresh, time, speed, seed and key
// log) and shows the palette of the refresh on the screen, and a notice says a line for a moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/host.h"
#include "show/show.h"

// What the info box tells.
struct OverlayInfo {
  SceneName scene;
  std::int64_t refresh = 0;
  double speed = 1;
  bool paused = false;
  std::uint64_t seed = 0;
  std::vector<ShowTime> keys;             // the key log so far
  std::string round;                      // "round 3 of 10" in a loop, else empty
  const std::uint8_t* palette = nullptr;  // the 256 DAC entries shown, 6 bits a component
};

// A box at (x, y) of the window's output, its pixels as ARGB words (alpha not premultiplied),
// row by row.
struct OverlayBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// What the window draws over its picture.
struct Overlays {
  bool keys = false;                  // the keys' box
  const OverlayInfo* info = nullptr;  // the info box, where given
  const char* notice = nullptr;       // a line to say, where given
};

// The lines of the keys' box, its heading first.
std::vector<std::string> KeysBoxText();
// The boxes asked for, laid out for an output of `width` × `height` pixels: the keys at the top
// left, the info at the bottom left, the notice in the middle, their text scaled up on larger
// windows.
std::vector<OverlayBox> DrawOverlay(const Overlays& overlays, int width, int height);
