// The WebP writer: each refresh whose picture differs from the one before is scaled here and
// compared with the picture the animation shows so far; the rectangle around the pixels that
// changed (its left and top edges moved to even columns and rows, where an animation's frames
// must start) becomes a frame, which the worker threads of a pool (output/worker_pool.h) code as
// a lossless WebP image of its own while the show runs on. Where most of the rectangle changed
// the frame is drawn whole; otherwise the pixels that kept their colour are transparent and the
// frame is blended over the one before, which shows through them. libwebp's muxer takes the
// frames in their order, each lasting until the next change of the picture; a refresh starts at
// the millisecond nearest its true time, so the rounding never adds up over the show.
#include "output/webp_writer.h"

#include <malloc.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/output_file.h"
#include "output/repeat_check.h"
#include "output/scaler.h"
#include "output/worker_pool.h"

namespace {

// libwebp's ARGB pixels: alpha, red, green and blue from the highest byte down.
constexpr PixelLayout Argb = {16, 8, 0, 0xFF000000u};

// Refresh k of the part recorded, counted from 0, in milliseconds.
int StartOf(std::int64_t refresh) {
  return static_cast<int>((refresh * 2 * 1796000 + 125875) / (2 * 125875));
}

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The rectangle around the pixels of `now` that differ from `before`, both of width × height;
// of no width where none does.
Rect Changed(const std::uint32_t* now, const std::uint32_t* before, int width, int height) {
  const std::size_t row = width;
  const auto same = [&](int y) {
    return std::memcmp(now + y * row, before + y * row, row * sizeof *now) == 0;
  };
  int top = 0;
  while (top < height && same(top)) ++top;
  if (top == height) return {};
  int bottom = height - 1;
  while (same(bottom)) --bottom;
  int left = width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* a = now + y * row;
    const std::uint32_t* b = before + y * row;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = x;
    x = width - 1;
    while (x > right && a[x] == b[x]) --x;
    right = x;
  }
  left &= ~1;
  top &= ~1;
  return {left, top, right + 1 - left, bottom + 1 - top};
}

// Bytes that libwebp writes, kept from frame to frame: each image starts it again from empty.
struct Coded {
  Coded() { WebPMemoryWriterInit(&writer); }
  ~Coded() { WebPMemoryWriterClear(&writer); }
  Coded(const Coded&) = delete;
  Coded& operator=(const Coded&) = delete;
  WebPMemoryWriter writer;
};

// A frame: the rectangle that changed, its pixels now and as the frame before showed them, and
// the image it is coded into.
struct Frame {
  Rect rect;
  bool opening = false;  // the first: the whole picture, over nothing
  std::vector<std::uint32_t> shown;
  std::vector<std::uint32_t> before;  // once coded, `shown` with the kept pixels transparent
  bool blend = false;                 // coded from `before`, over the frame before
  Coded image;
  int error = VP8_ENC_OK;
};

// A frame to the file once coded, and the milliseconds of its start and of its end, which the
// next change of the picture decides.
struct Coding {
  std::future<void> coded;
  std::unique_ptr<Frame> frame;
  int start = 0;
  int end = 0;
};

class WebpWriter final : public RefreshSink {
 public:
  WebpWriter(std::string path, int width, int height, ScaleFilter filter, int threads)
      : path_(std::move(path)),
        scaler_(width, height, filter, 4, ChannelBytes{2, 1, 0}),
        now_(std::size_t(width) * height),
        shown_(now_.size()),
        threads_(threads) {
    WebPConfigInit(&config_);
    config_.lossless = 1;
    // Of libwebp's efforts measured over the show, the one that makes the smallest file for the
    // time the workers have (docs/performance.md). The colour of a transparent pixel, which
    // never shows, is left to the coder.
    config_.method = 3;
    config_.quality = 50;
    config_.exact = 0;
    // libwebp allocates its working memory anew for every image, megabytes for a large frame,
    // which glibc would give back to the system each time and fault in again for the next (a
    // fifth of the time): allocations of up to 32 MB come from the heap, and each thread's
    // heap keeps up to 64 MB free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mux_ = WebPMuxNew();
  }

  ~WebpWriter() override {
    pool_.reset();
    if (mux_ != nullptr) WebPMuxDelete(mux_);
  }

  // The file is made at once, so that a path that cannot take it is found before the show.
  bool Start(std::string& problem) {
    const WebPMuxAnimParams loop = {0xFFFFFFFFu, 0};  // on white, for ever
    if (mux_ == nullptr ||
        WebPMuxSetCanvasSize(mux_, scaler_.Width(), scaler_.Height()) != WEBP_MUX_OK ||
        WebPMuxSetAnimationParams(mux_, &loop) != WEBP_MUX_OK) {
      problem = "cannot record into " + path_ + ": libwebp's muxer cannot start";
      return false;
    }
    if (!file_.Create(path_)) {
      problem = file_.Problem();
      return false;
    }
    return true;
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (file_.Failed()) return false;
    if (first_ < 0) first_ = number;
    last_ = number - first_;
    if (repeats_.Repeats(screen)) return true;  // the frame before lasts longer
    std::uint32_t colours[256];
    PackColours(screen.palette, Argb, colours);
    scaler_.Draw(screen.pixels, reinterpret_cast<const std::uint8_t*>(colours),
                 reinterpret_cast<std::uint8_t*>(now_.data()), scaler_.Width() * 4);
    const bool opening = !opened_;
    const Rect rect = opening
                          ? Rect{0, 0, scaler_.Width(), scaler_.Height()}
                          : Changed(now_.data(), shown_.data(), scaler_.Width(), scaler_.Height());
    if (rect.width == 0) return true;  // the same picture in other indices
    opened_ = true;
    std::unique_ptr<Frame> frame = NewFrame(rect, opening);
    now_.swap(shown_);
    if (!coding_.empty()) coding_.back().end = StartOf(last_);
    Queue(std::move(frame));
    // The newest frame waits for its end; two a worker are coded meanwhile.
    while (coding_.size() > 2 * std::size_t(pool_->Workers()) + 1) {
      if (!PutFirst()) return false;
    }
    return true;
  }

  bool Finish() override {
    if (mux_ == nullptr) return file_.Commit();  // failed, or finished before
    if (!opened_) return file_.Fail("no refresh was shown, so nothing was recorded into " + path_);
    coding_.back().end = StartOf(last_ + 1);
    while (!coding_.empty()) {
      if (!PutFirst()) return false;
    }
    pool_.reset();
    WebPData data;
    WebPDataInit(&data);
    const WebPMuxError assembled = WebPMuxAssemble(mux_, &data);
    WebPMuxDelete(mux_);
    mux_ = nullptr;
    if (assembled != WEBP_MUX_OK) return Fail(MuxProblem(assembled));
    const bool written = file_.Write(data.bytes, data.size) && file_.Commit();
    WebPDataClear(&data);
    return written;
  }

  void Abandon() override {
    pool_.reset();
    coding_.clear();
    file_.Abandon();
  }

  std::string Problem() const override { return file_.Problem(); }

 private:
  // A frame of `rect`, its pixels copied from the picture now and the one shown so far; made
  // again from one whose image is in the file.
  std::unique_ptr<Frame> NewFrame(const Rect& rect, bool opening) {
    std::unique_ptr<Frame> frame;
    if (spare_.empty()) {
      frame = std::make_unique<Frame>();
    } else {
      frame = std::move(spare_.back());
      spare_.pop_back();
    }
    frame->rect = rect;
    frame->opening = opening;
    const std::size_t pixels = std::size_t(rect.width) * rect.height;
    frame->shown.resize(pixels);
    frame->before.resize(opening ? 0 : pixels);
    const std::size_t row = scaler_.Width();
    for (int y = 0; y < rect.height; ++y) {
      const std::size_t from = (rect.top + y) * row + rect.left;
      const std::size_t to = std::size_t(y) * rect.width;
      std::memcpy(&frame->shown[to], &now_[from], rect.width * sizeof now_[0]);
      if (!opening) std::memcpy(&frame->before[to], &shown_[from], rect.width * sizeof now_[0]);
    }
    return frame;
  }

  // The frame to the workers; or where they are behind (as many frames in flight as they may
  // hold, the oldest not yet coded), coded on this thread, which would otherwise wait for them.
  void Queue(std::unique_ptr<Frame> frame) {
    if (pool_ == nullptr) pool_ = std::make_unique<WorkerPool>(threads_);
    Frame* coded = frame.get();
    std::future<void> done;
    if (coding_.size() > 2 * std::size_t(pool_->Workers()) &&
        coding_.front().coded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      std::packaged_task<void()> task([this, coded] { Code(config_, *coded); });
      done = task.get_future();
      task();
    } else {
      done = pool_->Submit([this, coded] { Code(config_, *coded); });
    }
    coding_.push_back({std::move(done), std::move(frame), StartOf(last_), 0});
  }

  // On a worker: the frame drawn whole where fewer than three tenths of its pixels kept their
  // colour (past that, the transparent pixels among those that changed code larger), otherwise
  // with those transparent, over the frame before.
  static void Code(const WebPConfig& config, Frame& frame) {
    std::size_t kept = 0;
    if (!frame.opening) {
      for (std::size_t i = 0; i < frame.shown.size(); ++i) {
        const bool same = frame.shown[i] == frame.before[i];
        kept += same ? 1 : 0;
        frame.before[i] = same ? 0 : frame.shown[i];
      }
    }
    frame.blend = 10 * kept >= 3 * frame.shown.size();
    frame.error = Encode(config, frame.blend ? frame.before.data() : frame.shown.data(), frame.rect,
                         frame.image);
  }

  // The rectangle's ARGB pixels as a lossless WebP image. Where they are transparent, their
  // colour is left to the coder; the others are kept exactly.
  static WebPEncodingError Encode(const WebPConfig& config, std::uint32_t* pixels, const Rect& rect,
                                  Coded& coded) {
    WebPPicture picture;
    if (WebPPictureInit(&picture) == 0) return VP8_ENC_ERROR_INVALID_CONFIGURATION;
    picture.use_argb = 1;
    picture.width = rect.width;
    picture.height = rect.height;
    picture.argb = pixels;
    picture.argb_stride = rect.width;
    coded.writer.size = 0;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &coded.writer;
    WebPEncode(&config, &picture);
    return picture.error_code;
  }

  // The oldest frame into the muxer once it is coded, with its duration.
  bool PutFirst() {
    Coding coding = std::move(coding_.front());
    coding_.pop_front();
    coding.coded.get();
    const Frame& frame = *coding.frame;
    if (frame.error != VP8_ENC_OK) {
      return Fail(frame.error == VP8_ENC_ERROR_OUT_OF_MEMORY
                      ? "out of memory"
                      : "libwebp's coder failed (error " + std::to_string(frame.error) + ")");
    }
    WebPMuxFrameInfo info = {};
    info.bitstream = {frame.image.writer.mem, frame.image.writer.size};
    info.x_offset = frame.rect.left;
    info.y_offset = frame.rect.top;
    info.duration = coding.end - coding.start;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = frame.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    const WebPMuxError pushed = WebPMuxPushFrame(mux_, &info, 1);
    spare_.push_back(std::move(coding.frame));
    return pushed == WEBP_MUX_OK || Fail(MuxProblem(pushed));
  }

  static std::string MuxProblem(WebPMuxError error) {
    return error == WEBP_MUX_MEMORY_ERROR
               ? "out of memory"
               : "libwebp's muxer failed (error " + std::to_string(error) + ")";
  }

  bool Fail(const std::string& problem) {
    pool_.reset();
    coding_.clear();
    if (mux_ != nullptr) WebPMuxDelete(mux_);
    mux_ = nullptr;
    return file_.Fail("recording into " + path_ + " failed: " + problem);
  }

  std::string path_;
  Scaler scaler_;
  std::vector<std::uint32_t> now_;    // the refresh's picture
  std::vector<std::uint32_t> shown_;  // what the animation shows so far
  int threads_;
  WebPConfig config_ = {};
  WebPMux* mux_ = nullptr;
  OutputFile file_;
  bool opened_ = false;      // a frame was made
  std::int64_t first_ = -1;  // the first refresh given
  std::int64_t last_ = 0;    // the last refresh given, counted from the first
  RepeatCheck repeats_;
  std::deque<Coding> coding_;                  // in the file's order
  std::vector<std::unique_ptr<Frame>> spare_;  // frames whose images are in the file
  std::unique_ptr<WorkerPool> pool_;           // coding the frames
};

}  // namespace

std::unique_ptr<RefreshSink> MakeWebpWriter(const std::string& path, int width, int height,
                                            ScaleFilter filter, std::string& problem, int threads) {
  auto writer = std::make_unique<WebpWriter>(path, width, height, filter, threads);
  if (!writer->Start(problem)) return nullptr;
  return writer;
}
