// The recorder: each refresh as a raw frame on the standard input of an ffmpeg process, which
// encodes it: for an .mp4 and a .webm as 4:2:0 YUV (output/recorder_yuv.h); for the lossless
// .mkv as the 320 × 200 RGB screen, which ffmpeg scales; in a look asked for as the frames of
// output/recorder_looks.h. ffmpeg is started with an argument vector (output/recorder_arguments.h),
// never through a shell. The animations have writers of their own; the format's row
// (output/formats.h) says which.
#include "output/recorder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/setup.h"
#include "output/colours.h"
#include "output/encoder_process.h"
#include "output/gif_writer.h"
#include "output/output_file.h"
#include "output/recorder_arguments.h"
#include "output/recorder_looks.h"
#include "output/recorder_yuv.h"
#include "output/webp_writer.h"

namespace {

// A file this small holds no recording: ffmpeg ended without writing one.
constexpr std::int64_t SmallestRecording = 256;

class Recorder final : public RefreshSink {
 public:
  Recorder(std::string path, const RecordFormat& format, const RecordSettings& settings)
      : path_(std::move(path)), format_(format), rate_(settings.rate), frame_(PageBytes * 3) {
    if (settings.filter) {
      filtered_ = std::make_unique<FilteredFrames>(settings.width, settings.height,
                                                   *settings.filter, format.yuv);
    } else if (format.yuv) {
      sharp_ =
          std::make_unique<SharpYuvFrames>(settings.width, settings.height, settings.evenBlocks);
    }
  }

  // The temporary file beside the target, then ffmpeg writing into it.
  bool Start(int width, int height, std::string& problem) {
    if (!file_.Create(path_)) {
      problem = file_.Problem();
      return false;
    }

    problem = encoder_.Start(
        FfmpegArguments(format_, width, height, rate_, filtered_ != nullptr, file_.Temporary()),
        path_);
    return problem.empty();
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (file_.Failed()) return false;
    if (first_ < 0) first_ = number;
    // At a rate of its own, frame k shows the refresh that is on the screen at k / rate s, so
    // a refresh is one frame or none: the refreshes come faster than the frames.
    if (rate_ != 0 && RefreshOf(frames_) != number - first_) return true;
    const std::vector<std::uint8_t>& frame = filtered_ ? filtered_->Frame(screen)
                                             : sharp_  ? sharp_->Frame(screen)
                                                       : Rgb(screen);
    switch (encoder_.Write(frame.data(), frame.size())) {
      case Sent::Whole:
        break;
      case Sent::Broken:
        return Fail(encoder_.Stop().how);
      case Sent::Stalled:
        // The signal ends the run as it would have at the next refresh.
        encoder_.Kill();
        Fail("ffmpeg took no more frames, and was stopped at the signal");
        StopShow(128 + LastEndSignal());
    }
    ++frames_;
    return true;
  }

  bool Finish() override {
    if (file_.Failed()) return false;  // failed at a refresh
    if (frames_ == 0) {
      encoder_.Kill();
      return file_.Fail("no refresh was shown, so nothing was recorded into " + path_);
    }
    if (const EncoderEnd end = encoder_.Stop(); !end.cleanly) return Fail(end.how);
    const std::int64_t written = std::max<std::int64_t>(FileSize(file_.Temporary()), 0);
    if (written < SmallestRecording) {
      return Fail("ffmpeg ended without writing it (" + std::to_string(written) + " bytes)");
    }
    return file_.Commit();
  }

  void Abandon() override {
    encoder_.Kill();
    file_.Abandon();
  }

  std::string Problem() const override { return file_.Problem(); }

 private:
  // The screen as 320 × 200 RGB, through a table of the 256 colours as shown.
  const std::vector<std::uint8_t>& Rgb(const Screen& screen) {
    std::uint8_t colours[256 * 3];
    ExpandPalette(screen.palette, colours);
    for (int i = 0; i < PageBytes; ++i) {
      std::memcpy(&frame_[3 * i], &colours[3 * screen.pixels[i]], 3);
    }
    return frame_;
  }

  // The refresh (counted from the first given) on the screen at frame k's time: frame k is at
  // k / rate s, refresh r from r × 1796 / 125875 s on.
  std::int64_t RefreshOf(std::int64_t frame) const { return frame * 125875 / (1796 * rate_); }

  bool Fail(const std::string& reason) {
    const std::string said = encoder_.FirstMessage();
    return file_.Fail("recording into " + path_ + " failed: " + reason +
                      (said.empty() ? "" : ": " + said));
  }

  std::string path_;
  const RecordFormat& format_;
  OutputFile file_;  // the temporary file, which ffmpeg writes by its name
  EncoderProcess encoder_;
  int rate_;                 // frames a second; 0: every refresh
  std::int64_t first_ = -1;  // the first refresh given
  std::int64_t frames_ = 0;
  std::vector<std::uint8_t> frame_;           // the RGB screen
  std::unique_ptr<SharpYuvFrames> sharp_;     // the frames of an .mp4 and a .webm
  std::unique_ptr<FilteredFrames> filtered_;  // the frames in a look asked for
};

}  // namespace

std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, const RecordSettings& settings,
                                          std::string& problem) {
  problem = RecordSettingsProblem(path, settings);
  if (!problem.empty()) return nullptr;
  const RecordFormat& format = *FindRecordFormat(path);
  const int width = settings.width == 0 ? format.width : settings.width;
  const int height = settings.width == 0 ? format.height : settings.height;
  problem = OutputTargetProblem(path);
  if (!problem.empty()) return nullptr;
  const ScaleFilter look = settings.filter.value_or(ScaleFilter::Nearest);
  switch (format.writer) {
    case RecordWriter::Gif:
      return MakeGifWriter(path, width, height, look, problem);
    case RecordWriter::Webp:
      return MakeWebpWriter(path, width, height, look, problem);
    case RecordWriter::Ffmpeg:
      break;
  }
  auto recorder = std::make_unique<Recorder>(
      path, format,
      RecordSettings{width, height, settings.evenBlocks, settings.rate, settings.filter});
  if (!recorder->Start(width, height, problem)) return nullptr;
  return recorder;
}
