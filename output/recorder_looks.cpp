/*
 * Draws each new screen through the scaler into an rgb0 buffer and, for 4:2:0, turns that buffer
 * into planes of Y, Cb and Cr. Frame prepares the scaler once, then has the pool run Band for each
 * band. The bands share the scaler and the frame buffers, but each writes its own rows and has its
 * own chroma scratch.
 */
#include "output/recorder_looks.h"

#include <algorithm>

#include "output/recorder_yuv.h"

// pool_ is declared before bands_, and bands_ before chroma_, because each is initialised from the
// one before. Capping the bands at the number of row pairs leaves no band empty.
FilteredFrames::FilteredFrames(int width, int height, ScaleFilter filter, bool yuv)
    : width_(width),
      height_(height),
      yuv_(yuv),
      scaler_(width, height, filter, 4),
      rgb_(std::size_t(width) * height * 4),
      frame_(yuv ? std::size_t(width) * height * 3 / 2 : 0),
      bands_(std::min(pool_.Threads(), height / 2)),
      chroma_(bands_, std::vector<std::uint8_t>(std::size_t(width) * 3)),
      job_([this](int band) { Band(band); }) {}

const std::vector<std::uint8_t>& FilteredFrames::Frame(const Screen& screen) {
  // The buffers keep the last frame, so a repeated screen costs no drawing.
  if (repeats_.Repeats(screen)) return yuv_ ? frame_ : rgb_;
  std::uint32_t colours[256];
  PackColours(screen.palette, Rgb0, colours);
  scaler_.Lines(screen.pixels, reinterpret_cast<const std::uint8_t*>(colours));
  pool_.Run(bands_, job_);
  return yuv_ ? frame_ : rgb_;
}

// The band's rows drawn, and for 4:2:0 converted.
void FilteredFrames::Band(int band) {
  const int pairs = height_ / 2;
  // Dividing after multiplying spreads the remainder and makes neighbouring bands meet: 540 pairs
  // in 7 bands give rows 0 to 154, then 154 to 308, and the last ends at 1080.
  const int first = 2 * (band * pairs / bands_);
  const int last = 2 * ((band + 1) * pairs / bands_);
  scaler_.DrawRows(first, last, rgb_.data(), std::ptrdiff_t(width_) * 4);
  if (!yuv_) return;
  const int width = width_;
  const int half = width / 2;
  std::uint8_t* luma = frame_.data();
  std::uint8_t* blue = luma + std::size_t(width) * height_;
  std::uint8_t* red = blue + std::size_t(half) * pairs;
  // The chroma of a row at the full width, and of the upper row of a pair at half width.
  std::uint8_t* rowBlue = chroma_[band].data();
  // The scratch of 3 × width holds two full rows and two half rows.
  std::uint8_t* rowRed = rowBlue + width;
  std::uint8_t* upperBlue = rowRed + width;
  std::uint8_t* upperRed = upperBlue + half;
  for (int y = first; y < last; ++y) {
    const std::uint8_t* pixel = &rgb_[std::size_t(y) * width * 4];
    std::uint8_t* lumaRow = luma + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const StudioColour colour = ToStudio(pixel[4 * x], pixel[4 * x + 1], pixel[4 * x + 2]);
      lumaRow[x] = colour.y;
      rowBlue[x] = colour.cb;
      rowRed[x] = colour.cr;
    }
    std::uint8_t* blueRow = blue + std::size_t(y / 2) * half;
    std::uint8_t* redRow = red + std::size_t(y / 2) * half;
    for (int x = 0; x < half; ++x) {
      const std::uint8_t cb = Mean(rowBlue[2 * x], rowBlue[2 * x + 1]);
      const std::uint8_t cr = Mean(rowRed[2 * x], rowRed[2 * x + 1]);
      // The even row's chroma waits in the scratch until the odd row below completes the pair,
      // which works because first is even.
      if (y % 2 == 0) {
        upperBlue[x] = cb;
        upperRed[x] = cr;
      } else {
        blueRow[x] = Mean(upperBlue[x], cb);
        redRow[x] = Mean(upperRed[x], cr);
      }
    }
  }
}
