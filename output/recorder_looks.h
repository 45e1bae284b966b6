// The frames of a recording in a look asked for (--record-filter): the screen as the scaler
// draws it with that filter at the recording's size, as RGB for the .mkv; for an .mp4 and a
// .webm every pixel then in Y, Cb and Cr as the sharp frames' colours are (output/recorder_yuv.h),
// each chroma sample the mean of two columns and then of two rows, as theirs is.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "display/host.h"
#include "output/colours.h"
#include "output/repeat_check.h"
#include "output/scaler.h"
#include "output/worker_pool.h"

// Bytes of 8-bit red, green and blue and a fourth that is not shown, as ffmpeg's rgb0 reads
// them.
constexpr PixelLayout Rgb0 = {0, 8, 16, 0};

// Every row is drawn and converted on its own, so the frame is made in bands of rows side by
// side, a band a thread of the pool; a band holds whole pairs of rows, the two of a chroma row.
class FilteredFrames {
 public:
  // `yuv`: 4:2:0, for an .mp4 and a .webm; otherwise rgb0.
  FilteredFrames(int width, int height, ScaleFilter filter, bool yuv);

  const std::vector<std::uint8_t>& Frame(const Screen& screen);

 private:
  void Band(int band);

  int width_;
  int height_;
  bool yuv_;
  Scaler scaler_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> frame_;  // the YUV frame
  WorkerPool pool_;
  int bands_;
  std::vector<std::vector<std::uint8_t>> chroma_;  // each band's rows of chroma
  std::function<void(int)> job_;
  RepeatCheck repeats_;
};
