// The looks, and where each puts the 320 × 200 picture in an output of any size (a window, the
// page's canvas, a screenshot, a recording), and which pixel of the screen an output pixel shows.
#pragma once

#include <optional>

// Sharp is a whole-number nearest-neighbour enlargement first and a smooth scale of that;
// nearest and smooth are the one-step scales; integer shows every pixel as a whole block of the
// same size; crt draws the scan lines of a VGA monitor (output/crt.h).
enum class ScaleFilter { Sharp, Nearest, Smooth, Integer, Crt };

// The filter's name on the command line: sharp, nearest, smooth, integer or crt.
const char* FilterName(ScaleFilter filter);

// The picture's rectangle in an output, and integer's blocks of `across` × `down` pixels in it
// (0 for the other looks, and for integer where no whole block fits).
struct PictureRect {
  int x;
  int y;
  int width;
  int height;
  int across;
  int down;
  bool operator==(const PictureRect&) const = default;
};

// Where `filter` puts the picture in an output of width × height, centred on black. 320 × 200
// fill a 4:3 monitor, each pixel 1.2 times as tall as wide: sharp, nearest, smooth and crt take
// the largest 4:3 rectangle, rounded to the nearest pixel. Integer takes blocks of 5 × 6 (and
// multiples) for the 4:3 shape where 1600 × 1200 fits, otherwise the largest square blocks; an
// output smaller than 320 × 200 takes the nearest filter on the whole of it.
PictureRect PictureArea(ScaleFilter filter, int width, int height);

// A pixel of the 320 × 200 screen.
struct ScreenPixel {
  int x;
  int y;
  bool operator==(const ScreenPixel&) const = default;
};

// The screen's pixel under output pixel (x, y) of a picture at `area`: the one whose share of the
// picture holds the output pixel's centre, which is the pixel that nearest and integer show there
// and one of the two that sharp and smooth blend; none outside the picture.
std::optional<ScreenPixel> PixelUnder(const PictureRect& area, int x, int y);
