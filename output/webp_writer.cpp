// The WebP writer: each refresh whose picture differs from the one before becomes a frame of
// libwebp's animation encoder, which finds the part that changed; the frame before then lasts
// until it. A refresh starts at the millisecond nearest its true time, so the rounding never adds
// up over the show.
#include "output/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/output_file.h"
#include "output/repeat_check.h"
#include "output/scaler.h"

namespace {

// Bytes of 8-bit red, green, blue and alpha, as libwebp's RGBA import reads a 32-bit pixel on
// this little-endian machine.
constexpr PixelLayout Rgba = {0, 8, 16, 0xFF000000u};

// Refresh k of the part recorded, counted from 0, in milliseconds.
int StartOf(std::int64_t refresh) {
  return static_cast<int>((refresh * 2 * 1796000 + 125875) / (2 * 125875));
}

class WebpWriter final : public RefreshSink {
 public:
  WebpWriter(std::string path, int width, int height, ScaleFilter filter)
      : path_(std::move(path)),
        scaler_(width, height, filter, 4),
        pixels_(std::size_t(width) * height) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // Keyframes only at the start: every other frame is the part that changed.
    options.kmin = 1 << 29;
    options.kmax = 1 << 30;
    encoder_ = WebPAnimEncoderNew(width, height, &options);
    WebPConfigInit(&config_);
    // Lossless at its fastest method: the frames are mostly flat colours and the part that
    // changed, which the fast method codes nearly as small.
    WebPConfigLosslessPreset(&config_, 0);
    WebPPictureInit(&picture_);
    picture_.use_argb = 1;
    picture_.width = width;
    picture_.height = height;
  }

  ~WebpWriter() override {
    if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
  }

  // The file is made at once, so that a path that cannot take it is found before the show.
  bool Start(std::string& problem) {
    if (encoder_ == nullptr) {
      problem = "cannot record into " + path_ + ": libwebp's encoder cannot start";
      return false;
    }
    if (!file_.Create(path_)) {
      problem = file_.Problem();
      return false;
    }
    return true;
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (encoder_ == nullptr) return false;
    if (first_ < 0) first_ = number;
    last_ = number - first_;
    if (repeats_.Repeats(screen)) return true;  // the frame before lasts longer
    std::uint32_t colours[256];
    PackColours(screen.palette, Rgba, colours);
    scaler_.Draw(screen.pixels, reinterpret_cast<const std::uint8_t*>(colours),
                 reinterpret_cast<std::uint8_t*>(pixels_.data()), scaler_.Width() * 4);
    WebPPicture picture = picture_;
    if (!WebPPictureImportRGBA(&picture, reinterpret_cast<const std::uint8_t*>(pixels_.data()),
                               scaler_.Width() * 4)) {
      return Fail("recording into " + path_ + " failed: out of memory");
    }
    const bool added = WebPAnimEncoderAdd(encoder_, &picture, StartOf(last_), &config_) != 0;
    WebPPictureFree(&picture);
    if (!added)
      return Fail("recording into " + path_ + " failed: " + WebPAnimEncoderGetError(encoder_));
    return true;
  }

  bool Finish() override {
    if (encoder_ == nullptr) return file_.Commit();  // failed at a refresh, or finished before
    if (first_ < 0) return Fail("no refresh was shown, so nothing was recorded into " + path_);
    WebPData data;
    WebPDataInit(&data);
    if (WebPAnimEncoderAdd(encoder_, nullptr, StartOf(last_ + 1), nullptr) == 0 ||
        WebPAnimEncoderAssemble(encoder_, &data) == 0) {
      return Fail("recording into " + path_ + " failed: " + WebPAnimEncoderGetError(encoder_));
    }
    WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    const bool written = file_.Write(data.bytes, data.size) && file_.Commit();
    WebPDataClear(&data);
    return written;
  }

  void Abandon() override {
    if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    file_.Abandon();
  }

  std::string Problem() const override { return file_.Problem(); }

 private:
  bool Fail(const std::string& problem) {
    if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    return file_.Fail(problem);
  }

  std::string path_;
  Scaler scaler_;
  std::vector<std::uint32_t> pixels_;
  WebPAnimEncoder* encoder_ = nullptr;
  WebPConfig config_ = {};
  WebPPicture picture_ = {};
  OutputFile file_;
  std::int64_t first_ = -1;  // the first refresh given
  std::int64_t last_ = 0;    // the last refresh given, counted from the first
  RepeatCheck repeats_;
};

}  // namespace

std::unique_ptr<RefreshSink> MakeWebpWriter(const std::string& path, int width, int height,
                                            ScaleFilter filter, std::string& problem) {
  auto writer = std::make_unique<WebpWriter>(path, width, height, filter);
  if (!writer->Start(problem)) return nullptr;
  return writer;
}
