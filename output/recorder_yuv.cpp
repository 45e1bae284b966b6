/*
 * Makes 4:2:0 frames from the indexed screen, converting the 256 palette colours rather than each
 * output pixel. The usual path scales every screen line across in ScaleLines, then Frame scales
 * those lines down into the three planes. With even blocks, EvenBlocks instead scales to half the
 * size and doubles the luma both ways. Both paths read the tables that ConvertPalette fills, so it
 * has to run first.
 */
#include "output/recorder_yuv.h"

#include <cstring>

#include "display/display.h"
#include "output/colours.h"

// With even blocks the scaler works at half the width and height, and one of its pixels becomes a
// 2 × 2 block of output. rows_ serves only that path, naming the screen line for each pair of
// output rows.
SharpYuvFrames::SharpYuvFrames(int width, int height, bool evenBlocks)
    : width_(width),
      height_(height),
      even_(evenBlocks),
      scaler_(evenBlocks ? width / 2 : width, evenBlocks ? height / 2 : height,
              evenBlocks ? ScaleFilter::Nearest : ScaleFilter::Sharp, 1),
      rows_(ScaleTaps(ScreenHeight, height / 2, ScaleFilter::Nearest)),
      lumaLines_(std::size_t(ScreenHeight) * width),
      blueLines_(std::size_t(ScreenHeight) * (width / 2)),
      redLines_(std::size_t(ScreenHeight) * (width / 2)),
      fullBlue_(width),
      fullRed_(width),
      rowA_(width / 2),
      rowB_(width / 2),
      frame_(std::size_t(width) * height * 3 / 2) {}

const std::vector<std::uint8_t>& SharpYuvFrames::Frame(const Screen& screen) {
  // frame_ still holds the last frame, so a repeated screen skips even the palette.
  if (repeats_.Repeats(screen)) return frame_;
  ConvertPalette(screen.palette);
  if (even_) return EvenBlocks(screen.pixels);
  ScaleLines(screen.pixels);
  const int chromaWidth = width_ / 2;
  std::uint8_t* luma = frame_.data();
  // The planes lie one after another: at 1920 × 1080, 2073600 bytes of luma, then 518400 of blue
  // and 518400 of red, together the 3 / 2 bytes per pixel of frame_.
  std::uint8_t* blue = luma + std::size_t(width_) * height_;
  std::uint8_t* red = blue + std::size_t(chromaWidth) * (height_ / 2);
  for (int y = 0; y < height_; ++y) {
    scaler_.Down(lumaLines_.data(), width_, y, luma + std::size_t(y) * width_);
  }
  // A chroma row is the mean of two output rows.
  std::uint8_t* upper = rowA_.data();
  std::uint8_t* lower = rowB_.data();
  for (int y = 0; y < height_ / 2; ++y) {
    // The stored chroma lines are already at half width but still one per screen line, so only the
    // height is left to scale and halve.
    for (auto [lines, plane] : {std::pair{blueLines_.data(), blue}, {redLines_.data(), red}}) {
      scaler_.Down(lines, chromaWidth, 2 * y, upper);
      scaler_.Down(lines, chromaWidth, 2 * y + 1, lower);
      std::uint8_t* out = plane + std::size_t(y) * chromaWidth;
      for (int x = 0; x < chromaWidth; ++x) out[x] = Mean(upper[x], lower[x]);
    }
  }
  return frame_;
}

const std::vector<std::uint8_t>& SharpYuvFrames::EvenBlocks(const std::uint8_t* pixels) {
  const int half = width_ / 2;
  std::uint8_t* luma = frame_.data();
  std::uint8_t* blue = luma + std::size_t(width_) * height_;
  std::uint8_t* red = blue + std::size_t(half) * (height_ / 2);
  std::uint8_t line[ScreenWidth];
  // This borrows fullBlue_ as scratch, which is free here because ScaleLines does not run on this
  // path.
  std::vector<std::uint8_t>& across = fullBlue_;  // a line of the half width
  for (int y = 0; y < height_ / 2; ++y) {
    const std::uint8_t* indices = pixels + std::size_t(rows_[y].a) * ScreenWidth;
    // A 2 × 2 block has a single colour, so its one chroma sample is exact and needs no mean.
    for (auto [table, plane] : {std::pair{blue_, blue}, {red_, red}}) {
      for (int x = 0; x < ScreenWidth; ++x) line[x] = table[indices[x]];
      scaler_.Across(line, plane + std::size_t(y) * half);
    }
    for (int x = 0; x < ScreenWidth; ++x) line[x] = luma_[indices[x]];
    scaler_.Across(line, across.data());
    std::uint8_t* upper = luma + std::size_t(2 * y) * width_;
    // Each scaled value fills two columns, and the finished row is then copied to the one below,
    // so luma blocks line up with the chroma samples.
    for (int x = 0; x < half; ++x) upper[2 * x] = upper[2 * x + 1] = across[x];
    std::memcpy(upper + width_, upper, width_);
  }
  return frame_;
}

// The 256 colours as shown, in Y, Cb and Cr.
void SharpYuvFrames::ConvertPalette(const std::uint8_t* dac) {
  std::uint8_t rgb[768];
  ExpandPalette(dac, rgb);
  for (int i = 0; i < 256; ++i) {
    // The tables are indexed like the screen's pixels, so a later conversion is one lookup per
    // plane.
    const StudioColour colour = ToStudio(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    luma_[i] = colour.y;
    blue_[i] = colour.cb;
    red_[i] = colour.cr;
  }
}

// Each row of the page scaled across once: its colours as Y, Cb and Cr, each of those scaled to
// the full width, and the chroma then halved as the mean of two neighbouring columns.
void SharpYuvFrames::ScaleLines(const std::uint8_t* pixels) {
  const int chromaWidth = width_ / 2;
  std::uint8_t y[ScreenWidth], cb[ScreenWidth], cr[ScreenWidth];
  std::uint8_t* fullBlue = fullBlue_.data();
  std::uint8_t* fullRed = fullRed_.data();
  for (int row = 0; row < ScreenHeight; ++row) {
    const std::uint8_t* indices = pixels + row * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) {
      y[x] = luma_[indices[x]];
      cb[x] = blue_[indices[x]];
      cr[x] = red_[indices[x]];
    }
    scaler_.Across(y, &lumaLines_[std::size_t(row) * width_]);
    // The full-width chroma rows are overwritten for each screen line; only their halved form is
    // kept. Output columns 2x and 2x + 1 share sample x, the same pair whose luma it colours.
    scaler_.Across(cb, fullBlue);
    scaler_.Across(cr, fullRed);
    std::uint8_t* blue = &blueLines_[std::size_t(row) * chromaWidth];
    std::uint8_t* red = &redLines_[std::size_t(row) * chromaWidth];
    for (int x = 0; x < chromaWidth; ++x) {
      blue[x] = Mean(fullBlue[2 * x], fullBlue[2 * x + 1]);
      red[x] = Mean(fullRed[2 * x], fullRed[2 * x + 1]);
    }
  }
}
