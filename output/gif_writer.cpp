// The GIF writer: the frame differences are found here, on the 320 × 200 screen, and each frame
// is coded here (output/gif_lzw.h) into the file that giflib opens. A frame is the rectangle
// around the pixels whose colour changed since the frame before; inside it a pixel that kept its
// colour may show through the transparent index, so that what stays shows through, or be drawn
// again where that codes shorter. A frame's colours are a table of its own holding only those
// its changed pixels show, unless the file's global table (the first frame's colours, the most
// shown first) holds them at indices of no more bits: the fewer the colours, the fewer the bits
// of each code. Once the rectangle is known a frame is independent of the others, so the worker
// threads of a pool (output/worker_pool.h) code the frames while the show runs on, and the file
// takes them in their order.
#include "output/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/gif_lzw.h"
#include "output/output_file.h"
#include "output/picture_area.h"
#include "output/scaler.h"
#include "output/worker_pool.h"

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

// A frame at the output's size, in the indices of its table: each pixel in `pixels`, or in
// `others` where a pixel that kept its colour may show through or be drawn.
struct Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> others;
  std::vector<std::uint32_t> colours;  // its own table; empty for the global one
  int transparent = NO_TRANSPARENT_COLOR;
  int bits = 2;  // the LZW code's minimum size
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
  GifWriter(std::string path, int width, int height, const PictureRect& picture, int threads)
      : path_(std::move(path)),
        width_(width),
        height_(height),
        columns_(ScreenWidth, width, picture.x, picture.width),
        rows_(ScreenHeight, height, picture.y, picture.height),
        bordered_(picture.width != width || picture.height != height),
        shown_(PageBytes),
        changed_(PageBytes),
        threads_(threads) {}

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
    if (opening && !Open(colours, screen.pixels)) return Fail();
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
    // The newest frame waits for its end, the next frame's start, however few the workers.
    while (coding_.size() > 2 * std::size_t(pool_->Workers()) + 1) {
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
  bool Open(const std::uint32_t* colours, const std::uint8_t* pixels) {
    int error = 0;
    gif_ = EGifOpen(this, Write, &error);
    if (gif_ == nullptr) return false;
    SetGlobal(colours, pixels);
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

  // The global table: the first frame's colours, those most of its pixels show first, so that
  // the frames that show the same few colours need indices of few bits; then the border's; and
  // padded to a power of two.
  void SetGlobal(const std::uint32_t* colours, const std::uint8_t* pixels) {
    int count[256] = {};
    for (int i = 0; i < PageBytes; ++i) ++count[pixels[i]];
    std::vector<std::pair<std::uint32_t, int>> shown;  // each colour and its pixels
    for (int c = 0; c < 256; ++c) shown.emplace_back(colours[c], count[c]);
    if (bordered_) shown.emplace_back(border_, 0);
    std::sort(shown.begin(), shown.end());
    std::vector<std::pair<int, std::uint32_t>> ranked;  // the pixels negated, then the colour
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (k > 0 && shown[k].first == shown[k - 1].first) {
        ranked.back().first -= shown[k].second;
      } else {
        ranked.emplace_back(-shown[k].second, shown[k].first);
      }
    }
    std::sort(ranked.begin(), ranked.end());
    global_.clear();
    globalIndex_.clear();
    for (const auto& [pixelCount, colour] : ranked) {
      globalIndex_.emplace_back(colour, static_cast<int>(global_.size()));
      global_.push_back(colour);
    }
    std::sort(globalIndex_.begin(), globalIndex_.end());
    global_.resize(std::size_t{1} << BitsFor(static_cast<int>(global_.size())), global_.back());
  }

  int GlobalIndex(std::uint32_t colour) const {
    const auto at =
        std::lower_bound(globalIndex_.begin(), globalIndex_.end(), std::make_pair(colour, 0));
    return at != globalIndex_.end() && at->first == colour ? at->second : -1;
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

  // The frame's table: the colours its changed pixels show (all its pixels when `drawAll`),
  // sorted, and a transparent index after them where some pixel inside kept its colour and an
  // index is left for it; the opening frame's border is among the colours. A pixel that kept its
  // colour then shows through, or is drawn in its colour's index where the table holds it,
  // whichever makes the longer strings; with no index left it is drawn. The global table takes
  // the frame's own's place where it holds the colours at indices of no more bits, or of any
  // with `anyBits`. Returns how many pixels inside kept their colour.
  int Reduce(const Change& change, bool drawAll, bool anyBits, Frame& frame) const {
    bool used[256] = {};
    int kept = 0;
    for (int y = change.top; y <= change.bottom; ++y) {
      for (int x = change.left; x <= change.right; ++x) {
        const int i = y * ScreenWidth + x;
        used[change.pixels[i]] |= drawAll || change.changed[i] != 0;
        kept += change.changed[i] == 0 ? 1 : 0;
      }
    }
    std::vector<std::uint32_t> own;
    for (int c = 0; c < 256; ++c) {
      if (used[c]) own.push_back(change.colours[c]);
    }
    if (change.opening && bordered_) own.push_back(border_);
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    const bool transparency = !drawAll && kept > 0 && own.size() < 256;
    const int bits = BitsFor(static_cast<int>(own.size()) + (transparency ? 1 : 0));
    frame.bits = std::max(2, bits);
    frame.transparent = transparency ? static_cast<int>(own.size()) : NO_TRANSPARENT_COLOR;
    frame.colours.clear();
    int index[256];  // each screen colour's index in the table, -1 where the table has none
    if (!InGlobal(change, own, anyBits, frame, index)) {
      frame.colours = own;
      frame.colours.resize(std::size_t{1} << bits, 0);
      for (int c = 0; c < 256; ++c) index[c] = IndexIn(own, change.colours[c]);
    }
    const bool border = change.opening && bordered_;
    const int borderIndex = !border                 ? 0
                            : frame.colours.empty() ? GlobalIndex(border_)
                                                    : IndexIn(own, border_);
    frame.left = border ? 0 : columns_.first[change.left];
    frame.top = border ? 0 : rows_.first[change.top];
    frame.width = border ? width_ : columns_.first[change.right + 1] - frame.left;
    frame.height = border ? height_ : rows_.first[change.bottom + 1] - frame.top;
    Draw(change, index, borderIndex, frame);
    return kept;
  }

  // The frame's pixels at the output's size: `pixels` shows each, `others` the index a pixel
  // that shows through may be drawn in instead.
  void Draw(const Change& change, const int* index, int borderIndex, Frame& frame) const {
    const int width = frame.width;
    frame.pixels.resize(std::size_t(width) * frame.height);
    frame.others.resize(frame.pixels.size());
    for (int y = 0; y < frame.height; ++y) {
      const int row = rows_.source[frame.top + y];
      std::uint8_t* pixel = frame.pixels.data() + std::size_t(y) * width;
      std::uint8_t* other = frame.others.data() + std::size_t(y) * width;
      if (y > 0 && row == rows_.source[frame.top + y - 1]) {  // the row before again
        std::copy(pixel - width, pixel, pixel);
        std::copy(other - width, other, other);
        continue;
      }
      for (int x = 0; x < width; ++x) {
        const int column = columns_.source[frame.left + x];
        const int i = row * ScreenWidth + column;
        const bool inside = row >= 0 && column >= 0;
        const int drawn = inside ? index[change.pixels[i]] : borderIndex;
        const bool through =
            inside && frame.transparent != NO_TRANSPARENT_COLOR && change.changed[i] == 0;
        const int shown = through ? frame.transparent : drawn;
        pixel[x] = static_cast<std::uint8_t>(shown);
        other[x] = static_cast<std::uint8_t>(through && drawn >= 0 ? drawn : shown);
      }
    }
  }

  static int IndexIn(const std::vector<std::uint32_t>& table, std::uint32_t colour) {
    const auto at = std::lower_bound(table.begin(), table.end(), colour);
    return at != table.end() && *at == colour ? static_cast<int>(at - table.begin()) : -1;
  }

  // Whether the frame takes the global table: it holds every colour of `own`, at indices of no
  // more bits than the frame's own table would need (or of any, with `anyBits`). Then `index`
  // holds each screen colour's index below the bits' limit (-1 for the others), and `frame` its
  // bits and its transparent index, the first that no colour of `own` takes.
  bool InGlobal(const Change& change, const std::vector<std::uint32_t>& own, bool anyBits,
                Frame& frame, int* index) const {
    std::vector<bool> taken(global_.size());
    int highest = 0;
    for (const std::uint32_t colour : own) {
      const int at = GlobalIndex(colour);
      if (at < 0) return false;
      taken[at] = true;
      highest = std::max(highest, at);
    }
    int transparent = NO_TRANSPARENT_COLOR;
    if (frame.transparent != NO_TRANSPARENT_COLOR) {
      transparent = static_cast<int>(std::find(taken.begin(), taken.end(), false) - taken.begin());
      if (transparent == static_cast<int>(taken.size())) return false;
      highest = std::max(highest, transparent);
    }
    const int bits = std::max(2, BitsFor(highest + 1));
    if (bits > frame.bits && !anyBits) return false;
    frame.bits = bits;
    frame.transparent = transparent;
    for (int c = 0; c < 256; ++c) {
      const int at = GlobalIndex(change.colours[c]);
      index[c] = at < (1 << bits) ? at : -1;
    }
    return true;
  }

  // Each way of coding the frame wins on some frames, so those worth trying are coded and the
  // smallest is kept: the pixels that kept their colour shown through; those pixels drawn again,
  // where fewer than three quarters of the rectangle kept their colour (past that, showing
  // through always won); and the global table at whatever bits it needs, where the frame's own
  // table is more than a hundredth of the frame.
  Coded Code(const Change& change) const {
    Frame frame;
    const int kept = Reduce(change, false, false, frame);
    Coded coded = Code(frame);
    const auto keep = [&coded](Coded other) {
      if (other.image.size() < coded.image.size()) coded = std::move(other);
    };
    if (100 * 3 * frame.colours.size() > coded.image.size()) {
      Reduce(change, false, true, frame);
      if (frame.colours.empty()) keep(Code(frame));
    }
    const int area = (change.right - change.left + 1) * (change.bottom - change.top + 1);
    if (kept > 0 && 4 * kept < 3 * area) {
      Reduce(change, true, false, frame);
      keep(Code(frame));
    }
    return coded;
  }

  // The frame's image as the file takes it: its descriptor, its own table if it has one, and
  // its pixels' codes.
  static Coded Code(const Frame& frame) {
    Coded coded;
    coded.transparent = frame.transparent;
    std::vector<GifByteType>& image = coded.image;
    image.push_back(',');
    for (const int value : {frame.left, frame.top, frame.width, frame.height}) {
      image.push_back(static_cast<GifByteType>(value));
      image.push_back(static_cast<GifByteType>(value >> 8));
    }
    const int tableBits = BitsFor(static_cast<int>(frame.colours.size()));
    image.push_back(static_cast<GifByteType>(frame.colours.empty() ? 0 : 0x80 | (tableBits - 1)));
    for (const std::uint32_t colour : frame.colours) {
      image.push_back(static_cast<GifByteType>(colour >> 16));
      image.push_back(static_cast<GifByteType>(colour >> 8));
      image.push_back(static_cast<GifByteType>(colour));
    }
    const std::vector<std::uint8_t> data =
        CodeGifPixels(frame.pixels.data(), frame.others.data(), frame.pixels.size(), frame.bits);
    image.insert(image.end(), data.begin(), data.end());
    return coded;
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
    if (pool_ == nullptr) pool_ = std::make_unique<WorkerPool>(threads_);
    return pool_->Submit([this, change = std::move(change)] { return Code(change); });
  }

  // The workers finish the frames given them and end.
  void StopWorkers() { pool_.reset(); }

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
  std::vector<std::uint32_t> global_;  // padded to a power of two
  std::vector<std::pair<std::uint32_t, int>> globalIndex_;  // each colour's index, by colour
  std::vector<std::uint32_t> shown_;  // the colour of every pixel as the GIF shows it now
  std::vector<std::uint8_t> changed_;
  std::deque<Coding> coding_;  // in the file's order
  int threads_;
  std::unique_ptr<WorkerPool> pool_;  // coding the frames
};

}  // namespace

std::unique_ptr<RefreshSink> MakeGifWriter(const std::string& path, int width, int height,
                                           ScaleFilter filter, std::string& problem, int threads) {
  auto writer =
      std::make_unique<GifWriter>(path, width, height, PictureArea(filter, width, height), threads);
  if (!writer->Start(problem)) return nullptr;
  return writer;
}
