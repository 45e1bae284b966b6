// The GIF writer: the frame differences are found here, on the 320 × 200 screen, and giflib
// codes the result. A frame is the rectangle around the pixels whose colour changed since the
// frame before; inside it a pixel that kept its colour is transparent, so that what stays shows
// through. A frame's colours are a table of its own holding only those its changed pixels
// show, unless the file's global table (the first frame's colours) holds them all and a table of
// their own would be as large: the fewer the colours, the fewer the bits of each code. Once the
// rectangle is known a frame is independent of the others, so worker threads code the frames
// while the show runs on, and the file takes them in their order.
#include "output/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/output_file.h"
#include "output/scaler.h"

namespace {

constexpr PixelLayout Rgb = {16, 8, 0, 0};

// A GIF counts time in hundredths of a second, and players stretch a frame shown for less than
// two of them to a tenth of a second. So the GIF keeps every second refresh, 2 × 1796 / 125875
// s apart, and each frame starts at the hundredth nearest to its true time.
std::int64_t StartOf(std::int64_t frame) {
  return (frame * 2 * 359200 + 125875) / (2 * 125875);
}

int BitsFor(int colours) {
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  return bits;
}

// The output's rows or columns: the screen's row or column each shows, and the first output row
// or column of each screen row or column. The picture is `size` of the `to` from `offset` on;
// outside it a row or column shows none (-1), the border.
struct Blocks {
  Blocks(int from, int to, int offset, int size) : source(to, -1), first(from + 1) {
    const std::vector<ScaleTap> taps = ScaleTaps(from, size, ScaleFilter::Nearest);
    for (int i = size - 1; i >= 0; --i) {
      source[offset + i] = taps[i].a;
      first[taps[i].a] = offset + i;
    }
    first[from] = offset + size;
  }
  std::vector<int> source;
  std::vector<int> first;
};

// A frame at the output's size, in the indices of its table.
struct Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<GifPixelType> pixels;
  std::vector<std::uint32_t> colours;  // its own table; empty for the global one
  int transparent = NO_TRANSPARENT_COLOR;
};

// What a worker needs to code a frame: the screen as it was, which of its pixels changed since
// the frame before, and the rectangle around those.
struct Change {
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> changed;
  std::uint32_t colours[256] = {};
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool opening = false;
};

// A frame coded: its transparent index and its image (descriptor, table and LZW data) as the
// file takes it. Empty when it could not be coded.
struct Coded {
  int transparent = NO_TRANSPARENT_COLOR;
  std::vector<GifByteType> image;
};

// A frame being coded, waiting for its duration, which the next change of the picture decides.
struct Coding {
  std::future<Coded> coded;
  std::int64_t start = 0;  // in hundredths of a second
  std::int64_t end = 0;
};

class GifWriter final : public RefreshSink {
 public:
  GifWriter(std::string path, int width, int height, const IntegerFit& picture)
      : path_(std::move(path)),
        width_(width),
        height_(height),
        columns_(ScreenWidth, width, picture.x, picture.width),
        rows_(ScreenHeight, height, picture.y, picture.height),
        bordered_(picture.width != width || picture.height != height),
        shown_(PageBytes),
        changed_(PageBytes) {}

  ~GifWriter() override {
    StopWorkers();
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }

  bool Start(std::string& problem) {
    if (!file_.Create(path_)) {
      problem = file_.Problem();
      return false;
    }
    return true;
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (file_.Failed()) return false;
    if (first_ < 0) first_ = number;
    if ((number - first_) % 2 != 0) return true;
    last_ = (number - first_) / 2;
    std::uint32_t colours[256];
    PackColours(screen.palette, Rgb, colours);
    const bool opening = gif_ == nullptr;
    if (opening) border_ = BorderColour(colours);
    if (opening && !Open(colours)) return Fail();
    // The rectangle around the pixels whose colour changed.
    int left = ScreenWidth, right = -1, top = ScreenHeight, bottom = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const int i = y * ScreenWidth + x;
        const std::uint32_t colour = colours[screen.pixels[i]];
        changed_[i] = opening || colour != shown_[i];
        if (!changed_[i]) continue;
        shown_[i] = colour;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return true;  // the frame before lasts longer
    Change change;
    change.pixels.assign(screen.pixels, screen.pixels + PageBytes);
    change.changed = changed_;
    std::copy(colours, colours + 256, change.colours);
    change.left = left;
    change.right = right;
    change.top = top;
    change.bottom = bottom;
    change.opening = opening;
    if (!coding_.empty()) coding_.back().end = StartOf(last_);
    coding_.push_back({Submit(std::move(change)), StartOf(last_), 0});
    while (coding_.size() > 2 * workers_.size()) {
      if (!PutFirst()) return Fail();
    }
    return true;
  }

  bool Finish() override {
    if (file_.Failed()) return false;  // failed at a refresh
    if (gif_ == nullptr) {
      return file_.Fail("no refresh was shown, so nothing was recorded into " + path_);
    }
    coding_.back().end = StartOf(last_ + 1);
    bool put = true;
    while (put && !coding_.empty()) put = PutFirst();
    const int closed = EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    if (!put || closed != GIF_OK) return Fail();
    return file_.Commit();
  }

  void Abandon() override {
    StopWorkers();
    coding_.clear();
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    file_.Abandon();
  }

  std::string Problem() const override { return file_.Problem(); }

 private:
  static int Write(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    return writer->file_.Write(bytes, static_cast<std::size_t>(count)) ? count : 0;
  }

  // Black, or where the 256 colours are all others, the darkest of them: the border's colour,
  // which must fit the first frame's table.
  std::uint32_t BorderColour(const std::uint32_t* colours) const {
    std::vector<std::uint32_t> distinct(colours, colours + 256);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 256) return 0;
    const auto light = [](std::uint32_t c) { return (c >> 16) + (c >> 8 & 0xFF) + (c & 0xFF); };
    return *std::min_element(distinct.begin(), distinct.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return light(a) < light(b); });
  }

  // The header, the first frame's colours (and the border's) as the global table, and a loop for
  // ever.
  bool Open(const std::uint32_t* colours) {
    int error = 0;
    gif_ = EGifOpen(this, Write, &error);
    if (gif_ == nullptr) return false;
    global_.assign(colours, colours + 256);
    if (bordered_) global_.push_back(border_);
    std::sort(global_.begin(), global_.end());
    global_.erase(std::unique(global_.begin(), global_.end()), global_.end());
    globalColours_ = global_.size();
    global_.resize(std::size_t{1} << BitsFor(static_cast<int>(global_.size())), global_.back());
    ColorMapObject* map = MakeMap(global_);
    EGifSetGifVersion(gif_, true);
    const bool opened = map != nullptr &&
                        EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK &&
                        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                        EGifPutExtensionBlock(gif_, 3, "\x01\x00\x00") == GIF_OK &&
                        EGifPutExtensionTrailer(gif_) == GIF_OK;
    GifFreeMapObject(map);
    return opened;
  }

  static ColorMapObject* MakeMap(const std::vector<std::uint32_t>& colours) {
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), nullptr);
    if (map == nullptr) return nullptr;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      map->Colors[i] = {static_cast<GifByteType>(colours[i] >> 16),
                        static_cast<GifByteType>(colours[i] >> 8),
                        static_cast<GifByteType>(colours[i])};
    }
    return map;
  }

  // The changed part of the screen as a frame: its colours, its table and its transparent
  // index, and its pixels at the output's size; the opening frame is the whole output, border
  // and all. False when transparency was asked for and no index is left for it.
  bool Reduce(const Change& change, bool transparency, Frame& frame) const {
    const std::uint8_t* pixels = change.pixels.data();
    const std::uint8_t* changed = change.changed.data();
    const std::uint32_t* colours = change.colours;
    const int left = change.left;
    const int right = change.right;
    const int top = change.top;
    const int bottom = change.bottom;
    bool used[256] = {};
    bool keeps = false;  // some pixel inside kept its colour and shows through
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const int i = y * ScreenWidth + x;
        const bool shows = transparency && changed[i] == 0;
        used[pixels[i]] |= !shows;
        keeps |= shows;
      }
    }
    std::vector<std::uint32_t> own;
    for (int c = 0; c < 256; ++c) {
      if (used[c]) own.push_back(colours[c]);
    }
    const bool border = change.opening && bordered_;
    if (border) own.push_back(border_);
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    // With every colour of the table in use no index is left for transparency: the frame is
    // then drawn whole.
    if (keeps && own.size() == 256) return false;
    const int wanted = static_cast<int>(own.size()) + (keeps ? 1 : 0);
    const bool inGlobal = std::all_of(own.begin(), own.end(), [this](std::uint32_t colour) {
      return std::binary_search(global_.begin(), global_.end(), colour);
    });
    const std::vector<std::uint32_t>& table =
        inGlobal && BitsFor(wanted) >= BitsFor(static_cast<int>(global_.size())) &&
                (!keeps || own.size() < globalColours_)
            ? global_
            : own;
    frame.colours = &table == &global_ ? std::vector<std::uint32_t>{} : own;
    std::uint8_t index[256] = {};
    for (int c = 0; c < 256; ++c) {
      if (used[c]) {
        index[c] = static_cast<std::uint8_t>(
            std::lower_bound(table.begin(), table.end(), colours[c]) - table.begin());
      }
    }
    frame.transparent = NO_TRANSPARENT_COLOR;
    if (keeps) {
      if (table.data() == global_.data()) {
        // The first index whose colour no changed pixel shows.
        int free = 0;
        while (std::binary_search(own.begin(), own.end(), global_[free])) ++free;
        frame.transparent = free;
      } else {
        frame.transparent = static_cast<int>(own.size());
        frame.colours.push_back(0);
      }
    }
    if (!frame.colours.empty()) {
      frame.colours.resize(std::size_t{1} << BitsFor(static_cast<int>(frame.colours.size())), 0);
    }
    frame.left = border ? 0 : columns_.first[left];
    frame.top = border ? 0 : rows_.first[top];
    frame.width = border ? width_ : columns_.first[right + 1] - frame.left;
    frame.height = border ? height_ : rows_.first[bottom + 1] - frame.top;
    frame.pixels.resize(std::size_t(frame.width) * frame.height);
    const auto borderIndex = static_cast<GifPixelType>(
        border ? std::lower_bound(table.begin(), table.end(), border_) - table.begin() : 0);
    GifPixelType* out = frame.pixels.data();
    for (int y = 0; y < frame.height; ++y) {
      const int row = rows_.source[frame.top + y];
      for (int x = 0; x < frame.width; ++x) {
        const int column = columns_.source[frame.left + x];
        if (row < 0 || column < 0) {
          *out++ = borderIndex;
          continue;
        }
        const int i = row * ScreenWidth + column;
        *out++ = keeps && changed[i] == 0 ? static_cast<GifPixelType>(frame.transparent)
                                          : index[pixels[i]];
      }
    }
    return true;
  }

  // Transparency for the pixels that kept their colour, or those pixels drawn again: each wins
  // on some frames, so both are coded and the smaller is kept. Where no pixel inside kept its
  // colour the two are the same frame.
  Coded Code(const Change& change) const {
    Frame clear;
    const bool fits = Reduce(change, true, clear);
    if (fits && clear.transparent == NO_TRANSPARENT_COLOR) return Code(clear);
    Frame drawn;
    Reduce(change, false, drawn);
    if (!fits) return Code(drawn);
    Coded transparent = Code(clear);
    Coded opaque = Code(drawn);
    if (transparent.image.empty() || opaque.image.empty()) return {};
    return transparent.image.size() <= opaque.image.size() ? std::move(transparent)
                                                           : std::move(opaque);
  }

  // The frame's image as the file takes it, coded apart into memory after a screen descriptor
  // with the global table, which sets the same code size as in the file.
  Coded Code(const Frame& frame) const {
    Coded coded;
    int error = 0;
    GifFileType* gif = EGifOpen(&coded.image, Append, &error);
    if (gif == nullptr) return {};
    ColorMapObject* global = MakeMap(global_);
    ColorMapObject* own = frame.colours.empty() ? nullptr : MakeMap(frame.colours);
    bool put = global != nullptr && (frame.colours.empty() || own != nullptr) &&
               EGifPutScreenDesc(gif, width_, height_, 8, 0, global) == GIF_OK;
    const std::size_t header = coded.image.size();
    put = put && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false,
                                  own) == GIF_OK;
    for (int y = 0; put && y < frame.height; ++y) {
      put = EGifPutLine(gif, const_cast<GifPixelType*>(&frame.pixels[std::size_t(y) * frame.width]),
                        frame.width) == GIF_OK;
    }
    const std::size_t end = coded.image.size();
    GifFreeMapObject(own);
    GifFreeMapObject(global);
    EGifCloseFile(gif, &error);
    if (!put) return {};
    coded.image.resize(end);
    coded.image.erase(coded.image.begin(), coded.image.begin() + static_cast<long>(header));
    coded.transparent = frame.transparent;
    return coded;
  }
  static int Append(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* image = static_cast<std::vector<GifByteType>*>(gif->UserData);
    image->insert(image->end(), bytes, bytes + count);
    return count;
  }

  // The oldest frame being coded into the file once it is coded, with its duration.
  bool PutFirst() {
    Coding coding = std::move(coding_.front());
    coding_.pop_front();
    const Coded coded = coding.coded.get();
    if (coded.image.empty()) return false;
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(coding.end - coding.start);
    control.TransparentColor = coded.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int size = static_cast<int>(coded.image.size());
    return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
           Write(gif_, coded.image.data(), size) == size;
  }

  // The frame to the workers, started on the first.
  std::future<Coded> Submit(Change change) {
    if (workers_.empty()) {
      const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2U, 9U) - 1;
      for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
    }
    std::packaged_task<Coded()> task([this, change = std::move(change)] { return Code(change); });
    std::future<Coded> coded = task.get_future();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return coded;
  }

  void Work() {
    for (;;) {
      std::packaged_task<Coded()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  // The workers finish the frames given them and end.
  void StopWorkers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  bool Fail() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    return file_.Fail(EIO);  // keeps the cause of a write that failed before
  }

  std::string path_;
  int width_;
  int height_;
  Blocks columns_;
  Blocks rows_;
  bool bordered_;             // the picture leaves a border: integer's blocks on black
  std::uint32_t border_ = 0;  // its colour
  OutputFile file_;
  GifFileType* gif_ = nullptr;
  std::int64_t first_ = -1;            // the first refresh given
  std::int64_t last_ = 0;              // the last frame's number, counted from 0
  std::vector<std::uint32_t> global_;  // sorted, then padded to a power of two
  std::size_t globalColours_ = 0;      // the colours before the padding
  std::vector<std::uint32_t> shown_;   // the colour of every pixel as the GIF shows it now
  std::vector<std::uint8_t> changed_;
  std::deque<Coding> coding_;  // in the file's order
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<Coded()>> tasks_;
  bool stopping_ = false;
};

}  // namespace

std::unique_ptr<RefreshSink> MakeGifWriter(const std::string& path, int width, int height,
                                           ScaleFilter filter, std::string& problem) {
  const IntegerFit picture = filter == ScaleFilter::Integer ? FitIntegerBlocks(width, height)
                                                            : IntegerFit{0, 0, 0, 0, width, height};
  auto writer = std::make_unique<GifWriter>(path, width, height, picture);
  if (!writer->Start(problem)) return nullptr;
  return writer;
}
