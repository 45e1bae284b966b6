// The boxes that the window draws over the presented picture, never into the show's pages: F1
// lists the hot keys, F2 tells where the show is (its scene, refresh, time, speed, seed and key
// log), shows the palette of the refresh on the screen and the scrubber's bar along the bottom of
// the picture, and a notice says a line for a moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/host.h"
#include "output/picture_area.h"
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
  std::int64_t length = 0;                // the scrubber spans refreshes 1 .. length; 0: none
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
// How many screen pixels a pixel of the boxes' font takes in an output of `width` × `height`.
int OverlayScale(int width, int height);
// The boxes asked for, laid out for an output of `width` × `height` pixels with the picture at
// `picture`: the keys at the top left, the info at the bottom left above the scrubber's bar
// (hosts/window_scrub.h), the notice in the middle, their text scaled up on larger windows.
std::vector<OverlayBox> DrawOverlay(const Overlays& overlays, int width, int height,
                                    const PictureRect& picture);
