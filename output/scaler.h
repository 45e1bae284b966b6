// How the 320 × 200 screen is scaled to a window, a screenshot or a recording. Each row of the
// page is scaled across once; with sharp, nearest, smooth and integer every output pixel is then
// a blend of at most two columns and two rows of the page, an output row a copy of one such line
// or a mix of two; crt makes its rows of scan lines (output/crt.h). Pixels are of one to four
// bytes, each byte a channel of its own, mixed as (a·(256 − t) + b·t + 128) >> 8 for a weight t
// of b in 256ths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "output/picture_area.h"

// Which byte of a pixel holds which colour: the crt filter's mask needs to know.
struct ChannelBytes {
  int red = 0;
  int green = 1;
  int blue = 2;
};

class CrtRows;

// The whole-number enlargement of the sharp filter: the least that reaches the final size, so
// that the smooth step only ever shrinks a little and blurs no more than one pixel at an edge.
int PrescaleFactor(int size, int base);

// Source pixels a and b, and the weight of b in 256ths.
struct ScaleTap {
  int a;
  int b;
  std::uint32_t t;
  bool operator==(const ScaleTap&) const = default;
};

// A line of `from` pixels onto `to`. Sharp: the linear filter of a graphics card over the
// whole-number enlargement, whose pixel p is the page's pixel p / factor; smooth: the linear
// filter alone; nearest: the nearest pixel alone.
std::vector<ScaleTap> ScaleTaps(int from, int to, ScaleFilter filter);

class Scaler {
 public:
  // The page onto an output of width × height pixels of `bytes` bytes each (1 to 4; 3 or 4 for
  // crt): the picture where PictureArea puts it, black around it.
  Scaler(int width, int height, ScaleFilter filter, int bytes, ChannelBytes channels = {});
  ~Scaler();
  Scaler(Scaler&&) noexcept;
  Scaler& operator=(Scaler&&) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The page's indices through `colours` (256 entries of `bytes` bytes) into `out`, `pitch`
  // bytes a row.
  void Draw(const std::uint8_t* pixels, const std::uint8_t* colours, std::uint8_t* out,
            std::ptrdiff_t pitch);

  // Draw in two steps, for rows drawn on several threads: Lines scales the page's rows across
  // once, then DrawRows makes output rows first to last − 1 from them (row y at out + y · pitch),
  // each band of rows on its own, only reading what Lines made.
  void Lines(const std::uint8_t* pixels, const std::uint8_t* colours);
  void DrawRows(int first, int last, std::uint8_t* out, std::ptrdiff_t pitch) const;

  // The pieces of Draw for sharp, nearest and smooth, for planes that are reduced between them.
  // A line of the page's width in pixels at the picture's width (the output's, at 4:3).
  void Across(const std::uint8_t* line, std::uint8_t* out) const;
  // The picture's row y of `lineBytes` bytes from the page's lines scaled across, `lineBytes` apart
  // in `lines`: a copy of one of them or a mix of two.
  void Down(const std::uint8_t* lines, std::size_t lineBytes, int y, std::uint8_t* out) const;

 private:
  template <int Bytes>
  void DrawLines(const std::uint8_t* pixels, const std::uint8_t* colours);
  template <int Bytes>
  void AcrossIn(const std::uint8_t* line, std::uint8_t* out) const;

  int width_;
  int height_;
  int bytes_;
  PictureRect picture_;  // the picture's rectangle in the output
  int block_;            // with whole blocks across, the pixels of a block; otherwise 0
  std::vector<ScaleTap> across_;
  std::vector<ScaleTap> down_;
  std::vector<std::uint8_t> lines_;  // Draw's rows of the page scaled across
  std::unique_ptr<CrtRows> crt_;     // the scan lines of crt, where the output is tall enough
};
