// The WebP writer: each refresh whose picture differs from the one before is scaled here and
// compared with the picture the animation shows so far; the rectangle around the pixels that
// changed (its left and top edges moved to even columns and rows, where an animation's frames
// must start) becomes a frame, which the worker threads of a pool (output/worker_pool.h) code as
// a lossless WebP image of its own while the show runs on. Where most of the rectangle changed
// the frame is drawn whole; otherwise the pixels that kept their colour are transparent and the
// frame is blended over the one before, which shows through them. The file takes each frame's
// image as soon as it and those before it are coded, in a chunk of the animation that places it
// and lasts until the next change of the picture; a refresh starts at the millisecond nearest its
// true time, so the rounding never adds up over the show.
#include "output/webp_writer.h"

#include <malloc.h>
#include <webp/encode.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// Where the file's header holds the size of all that follows it, and the flags of the animation:
// an animation, with transparency once a frame is blended.
constexpr long SizeAt = 4;
constexpr long FlagsAt = 20;
constexpr std::uint8_t AnimationFlag = 0x02;
constexpr std::uint8_t AlphaFlag = 0x10;
// The most a file's size may count, and the most milliseconds a frame may last.
constexpr std::uint64_t MostBytes = 0xFFFFFFFEu;
constexpr int MostDuration = (1 << 24) - 1;

// `value` in `bytes` bytes, little-endian, as every number of a WebP file.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The file's start: its RIFF header (the size written at the end), an animation of width ×
// height on white, looping for ever.
std::vector<std::uint8_t> Header(int width, int height) {
  std::vector<std::uint8_t> header;
  PutTag(header, "RIFF");
  Put(header, 0, 4);
  PutTag(header, "WEBP");
  PutTag(header, "VP8X");
  Put(header, 10, 4);
  Put(header, AnimationFlag, 4);
  Put(header, width - 1, 3);
  Put(header, height - 1, 3);
  PutTag(header, "ANIM");
  Put(header, 6, 4);
  Put(header, 0xFFFFFFFFu, 4);
  Put(header, 0, 2);
  return header;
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
    // Of libwebp's efforts measured over the show, quality 50 makes the smallest file for the
    // time the workers have (docs/performance.md), and the method that makes it smallest falls
    // as the size grows (4 at 320 × 240, 3 at 640 × 480, 2 at 1280 × 960): the higher the
    // method, the smaller the tiles of pixels that share a set of codes, and the larger the
    // frame, the fewer of the screen's pixels a tile of the same size holds. The looks that mix
    // the screen's colours make frames of thousands, which libwebp codes without a palette at
    // many times the cost: those take its fastest. The colour of a transparent pixel, which
    // never shows, is left to it.
    const bool screenColours = filter == ScaleFilter::Nearest || filter == ScaleFilter::Integer;
    int method = 4;
    for (int across = 2 * ScreenWidth; across <= width && method > 2; across *= 2) --method;
    config_.method = screenColours ? method : 0;
    config_.quality = screenColours ? 50 : 0;
    config_.exact = 0;
    // libwebp allocates its working memory anew for every image, megabytes for a large frame,
    // which glibc would give back to the system each time and fault in again for the next (a
    // tenth of the time, and a fifth of the writer's before): allocations of up to 32 MB come
    // from the heap, and each thread's heap keeps up to 64 MB free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  }

  ~WebpWriter() override { pool_.reset(); }

  // The file is made at once, so that a path that cannot take it is found before the show.
  bool Start(std::string& problem) {
    const std::vector<std::uint8_t> header = Header(scaler_.Width(), scaler_.Height());
    if (!file_.Create(path_) || !file_.Write(header.data(), header.size())) {
      problem = file_.Problem();
      return false;
    }
    written_ = header.size();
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
    if (file_.Failed()) return false;  // failed at a refresh
    if (!opened_) return file_.Fail("no refresh was shown, so nothing was recorded into " + path_);
    if (coding_.empty()) return file_.Commit();  // finished before
    coding_.back().end = StartOf(last_ + 1);
    while (!coding_.empty()) {
      if (!PutFirst()) return false;
    }
    pool_.reset();
    std::vector<std::uint8_t> size;
    Put(size, written_ - 8, 4);
    const std::uint8_t flags = AnimationFlag | (blended_ ? AlphaFlag : 0);
    std::FILE* file = file_.Stream();
    return (std::fseek(file, SizeAt, SEEK_SET) == 0 || file_.Fail(errno)) &&
           file_.Write(size.data(), size.size()) &&
           (std::fseek(file, FlagsAt, SEEK_SET) == 0 || file_.Fail(errno)) &&
           file_.Write(&flags, 1) && file_.Commit();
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
  // colour (there the transparent ones, scattered among those that changed, cost more than
  // their colours), otherwise with those transparent, over the frame before.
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

  // The oldest frame into the file once it is coded: its chunk of the animation (where it stands,
  // how long it lasts, whether it is blended), and in it the image's own chunk, which follows the
  // image's RIFF header of 12 bytes.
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
    const WebPMemoryWriter& image = frame.image.writer;
    const std::size_t payload = 16 + image.size - 12;
    if (written_ + 8 + payload > MostBytes) return Fail("a WebP file holds at most 4 GB");
    const int duration = coding.end - coding.start;
    if (duration > MostDuration) return Fail("a WebP frame lasts at most 4.6 hours");
    chunk_.clear();
    PutTag(chunk_, "ANMF");
    Put(chunk_, payload, 4);
    Put(chunk_, frame.rect.left / 2, 3);
    Put(chunk_, frame.rect.top / 2, 3);
    Put(chunk_, frame.rect.width - 1, 3);
    Put(chunk_, frame.rect.height - 1, 3);
    Put(chunk_, duration, 3);
    Put(chunk_, frame.blend ? 0 : 2, 1);  // blended or not; never disposed
    blended_ = blended_ || frame.blend;
    written_ += chunk_.size() + image.size - 12;
    const bool put =
        file_.Write(chunk_.data(), chunk_.size()) && file_.Write(image.mem + 12, image.size - 12);
    spare_.push_back(std::move(coding.frame));
    return put || Fail();
  }

  bool Fail(const std::string& problem) {
    pool_.reset();
    coding_.clear();
    return file_.Fail("recording into " + path_ + " failed: " + problem);
  }

  // A write failed: the file keeps its cause.
  bool Fail() {
    pool_.reset();
    coding_.clear();
    return false;
  }

  std::string path_;
  Scaler scaler_;
  std::vector<std::uint32_t> now_;    // the refresh's picture
  std::vector<std::uint32_t> shown_;  // what the animation shows so far
  int threads_;
  WebPConfig config_ = {};
  OutputFile file_;
  bool opened_ = false;        // a frame was made
  bool blended_ = false;       // a frame in the file is blended
  std::uint64_t written_ = 0;  // the file's bytes
  std::vector<std::uint8_t> chunk_;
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
