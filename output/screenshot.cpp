// Screenshots at 1280 × 960.
#include "output/screenshot.h"

#include <vector>

#include "output/colours.h"
#include "output/output_file.h"
#include "output/png_writer.h"

namespace {

// The page through the DAC at 1280 × 960 in RGB.
std::vector<std::uint8_t> Shot(const std::uint8_t* pixels, const std::uint8_t* dac,
                               ScaleFilter filter) {
  std::uint8_t colours[768];
  ExpandPalette(dac, colours);
  std::vector<std::uint8_t> rgb(std::size_t{ScreenshotWidth} * ScreenshotHeight * 3);
  Scaler(ScreenshotWidth, ScreenshotHeight, filter, 3)
      .Draw(pixels, colours, rgb.data(), ScreenshotWidth * 3);
  return rgb;
}

// The file is made as the still is, so that a path that cannot take it is found before the
// show; the screenshot goes into it at its refresh, and it takes its name at the end.
class StillWriter final : public RefreshSink {
 public:
  StillWriter(const std::string& path, std::int64_t number, ScaleFilter filter)
      : path_(path), number_(number), filter_(filter) {
    file_.Create(path);
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (number != number_) return !file_.Failed();
    written_ = WriteRgbPng(file_, ScreenshotWidth, ScreenshotHeight,
                           Shot(screen.pixels, screen.palette, filter_).data());
    return written_;
  }
  bool Finish() override {
    if (!written_ && !file_.Failed()) {
      file_.Fail("the show ended before refresh " + std::to_string(number_) + ", so " + path_ +
                 " was not written");
    }
    return file_.Commit();
  }
  void Abandon() override { file_.Abandon(); }
  std::string Problem() const override { return file_.Problem(); }

 private:
  std::string path_;
  std::int64_t number_;
  ScaleFilter filter_;
  OutputFile file_;
  bool written_ = false;
};

}  // namespace

bool WriteScreenshot(const std::string& path, const std::uint8_t* pixels, const std::uint8_t* dac,
                     ScaleFilter filter, std::string& problem) {
  return WriteRgbPng(path, ScreenshotWidth, ScreenshotHeight, Shot(pixels, dac, filter).data(),
                     problem);
}

std::unique_ptr<RefreshSink> MakeStillWriter(const std::string& path, std::int64_t number,
                                             ScaleFilter filter) {
  return std::make_unique<StillWriter>(path, number, filter);
}
