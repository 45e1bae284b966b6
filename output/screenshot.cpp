// Screenshots at 1280 × 960.
#include "output/screenshot.h"

#include <vector>

#include "output/colours.h"
#include "output/output_file.h"
#include "output/png_writer.h"

bool WriteScreenshot(const std::string& path, const std::uint8_t* pixels, const std::uint8_t* dac,
                     ScaleFilter filter, std::string& problem) {
  std::uint8_t colours[768];
  ExpandPalette(dac, colours);
  std::vector<std::uint8_t> rgb(std::size_t{ScreenshotWidth} * ScreenshotHeight * 3);
  Scaler(ScreenshotWidth, ScreenshotHeight, filter, 3)
      .Draw(pixels, colours, rgb.data(), ScreenshotWidth * 3);
  return WriteRgbPng(path, ScreenshotWidth, ScreenshotHeight, rgb.data(), problem);
}

namespace {

class StillWriter final : public RefreshSink {
 public:
  StillWriter(std::string path, std::int64_t number, ScaleFilter filter)
      : path_(std::move(path)), number_(number), filter_(filter) {
    problem_ = OutputTargetProblem(path_);
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (number != number_) return true;
    written_ = WriteScreenshot(path_, screen.pixels, screen.palette, filter_, problem_);
    failed_ = !written_;
    return written_;
  }
  bool Finish() override {
    if (failed_) return true;  // said so at the refresh
    if (!written_ && problem_.empty()) {
      problem_ = "the show ended before refresh " + std::to_string(number_) + ", so " + path_ +
                 " was not written";
    }
    return written_;
  }
  std::string Problem() const override { return problem_; }

 private:
  std::string path_;
  std::int64_t number_;
  ScaleFilter filter_;
  bool written_ = false;
  bool failed_ = false;
  std::string problem_;
};

}  // namespace

std::unique_ptr<RefreshSink> MakeStillWriter(const std::string& path, std::int64_t number,
                                             ScaleFilter filter) {
  return std::make_unique<StillWriter>(path, number, filter);
}
