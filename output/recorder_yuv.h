// The 4:2:0 frames of an .mp4 and a .webm: colours as shown, in the BT.709 colours of studio
// range, chroma at half the width and height. The sharp frames are made here from the screen;
// a look asked for (output/recorder_looks.h) converts its scaled pixels with ToStudio and Mean.
#pragma once

#include <cstdint>
#include <vector>

#include "display/host.h"
#include "output/repeat_check.h"
#include "output/scaler.h"

// The mean of two samples, a half up.
inline std::uint8_t Mean(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>((a + b + 1) >> 1);
}

// To the nearest whole number, a half up, as std::lround rounds: Y, Cb and Cr lie within 16 to
// 240, where adding a half is exact, so that truncating the sum rounds.
inline std::uint8_t Studio(double v) {
  return static_cast<std::uint8_t>(static_cast<int>(v + 0.5));
}

// A colour as shown, in the BT.709 colours of studio range; the sharp frames convert the 256 of
// the palette, a look asked for every pixel.
struct StudioColour {
  std::uint8_t y;
  std::uint8_t cb;
  std::uint8_t cr;
};

inline StudioColour ToStudio(int r, int g, int b) {
  // Y from 16 in 219 steps, Cb and Cr about 128 in 224 over the ranges of B − Y and R − Y
  // (1.8556 and 1.5748 times 255). Each scale is one factor: for every 8-bit colour the values
  // are those of dividing in turn, and a frame's pixels convert several times as fast.
  constexpr double Luma = 219.0 / 255;
  constexpr double Blue = 224 / (1.8556 * 255);
  constexpr double Red = 224 / (1.5748 * 255);
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {Studio(16 + y * Luma), Studio(128 + (b - y) * Blue), Studio(128 + (r - y) * Red)};
}

// The frames of an .mp4 and a .webm, made here: sharp pixels as the window shows them (every
// screen pixel a whole block of device pixels by the nearest neighbour, then one smooth scale to
// the size asked for, blending only along the blocks' edges), chroma at half width and height.
// ffmpeg then only encodes: scaling in ffmpeg's one filter thread took longer than the encoding
// itself.
//
// With even blocks the screen is scaled by the nearest neighbour onto half the width and height,
// the chroma's own grid, and each of those pixels is a 2 × 2 block of luma: no pixel's edge
// falls inside a chroma sample, so no colour bleeds across one.
class SharpYuvFrames {
 public:
  SharpYuvFrames(int width, int height, bool evenBlocks);

  // The refresh as one frame: the luma plane, then the blue and the red chroma planes.
  const std::vector<std::uint8_t>& Frame(const Screen& screen);

 private:
  const std::vector<std::uint8_t>& EvenBlocks(const std::uint8_t* pixels);
  void ConvertPalette(const std::uint8_t* dac);
  void ScaleLines(const std::uint8_t* pixels);

  int width_;
  int height_;
  bool even_;
  Scaler scaler_;               // its pieces scale the three planes
  std::vector<ScaleTap> rows_;  // with even blocks, the screen's row of each chroma row
  std::uint8_t luma_[256] = {};
  std::uint8_t blue_[256] = {};
  std::uint8_t red_[256] = {};
  std::vector<std::uint8_t> lumaLines_;
  std::vector<std::uint8_t> blueLines_;
  std::vector<std::uint8_t> redLines_;
  std::vector<std::uint8_t> fullBlue_;
  std::vector<std::uint8_t> fullRed_;
  std::vector<std::uint8_t> rowA_;
  std::vector<std::uint8_t> rowB_;
  std::vector<std::uint8_t> frame_;
  RepeatCheck repeats_;
};
