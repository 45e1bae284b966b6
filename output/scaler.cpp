// The scaler of the window, the screenshots and the recordings, and its taps.
#include "output/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/display.h"
#include "output/crt.h"

namespace {

// A channel of a and b mixed. Both terms and the rounding stay below 65,536.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, std::uint32_t t) {
  // The weights sum to 256, so two equal samples come out unchanged, and the 128 rounds to
  // nearest: 0 and 255 at t = 128 give 32,768 >> 8 = 128.
  return static_cast<std::uint8_t>((a * (256 - t) + b * t + 128) >> 8);
}

// The four channels of a and b mixed as Mix does, two at a time in 16-bit lanes.
std::uint32_t Mix4(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  // Bytes 0 and 2, each with an empty byte above it. A lane's sum reaches at most 65,408, so
  // nothing carries into the next lane; the last mask drops the fraction bits that the shift moves
  // down from the upper lane.
  const std::uint32_t even =
      (((a & 0xFF00FFu) * (256 - t) + (b & 0xFF00FFu) * t + 0x800080u) >> 8) & 0xFF00FFu;
  // Bytes 1 and 3 are shifted down to be multiplied. Their results end in the high byte of each
  // lane, which is already their place in the pixel, so no shift follows.
  const std::uint32_t odd =
      (((a >> 8) & 0xFF00FFu) * (256 - t) + ((b >> 8) & 0xFF00FFu) * t + 0x800080u) & 0xFF00FF00u;
  return even | odd;
}

template <int Bytes>
void Blend(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t t, std::uint8_t* out) {
  if constexpr (Bytes == 4) {
    std::uint32_t first, second;
    // Copied with memcpy because a pixel's address need not be aligned for a 32-bit read.
    std::memcpy(&first, a, 4);
    std::memcpy(&second, b, 4);
    const std::uint32_t mixed = t == 0 ? first : Mix4(first, second, t);
    std::memcpy(out, &mixed, 4);
  } else {
    for (int c = 0; c < Bytes; ++c) out[c] = Mix(a[c], b[c], t);
  }
}

// Every pixel of the line as a block of Block pixels, in a loop unrolled for the block.
template <int Bytes, int Block>
void Repeat(const std::uint8_t* line, std::uint8_t* out) {
  // Writes exactly ScreenWidth * Block pixels, so Block must be the block size WholeBlock found
  // for this width.
  for (int x = 0; x < ScreenWidth; ++x) {
    std::uint8_t pixel[Bytes];
    std::memcpy(pixel, line + x * Bytes, Bytes);
    for (int k = 0; k < Block; ++k) std::memcpy(out + (Block * x + k) * Bytes, pixel, Bytes);
  }
}

// The pixels of a block when the taps repeat each pixel of the line whole, or 0.
int WholeBlock(const std::vector<ScaleTap>& taps) {
  const int block = static_cast<int>(taps.size()) / ScreenWidth;
  // This also turns away widths below 320, where block is 0, before the loop divides by it.
  if (block * ScreenWidth != static_cast<int>(taps.size())) return 0;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    // b needs no test: with a weight of 0 it adds nothing.
    if (taps[i].a != i / block || taps[i].t != 0) return 0;
  }
  return block;
}

}  // namespace

int PrescaleFactor(int size, int base) {
  return std::max(1, (size + base - 1) / base);
}

std::vector<ScaleTap> ScaleTaps(int from, int to, ScaleFilter filter) {
  std::vector<ScaleTap> taps(to);
  const int factor = filter == ScaleFilter::Sharp ? PrescaleFactor(to, from) : 1;
  const int size = from * factor;
  for (int i = 0; i < to; ++i) {
    if (filter == ScaleFilter::Nearest) {
      // The source pixel under the centre of output pixel i, in whole numbers. For 320 onto 640, i
      // = 1 gives 960 / 1280 = 0 and i = 2 gives 1600 / 1280 = 1. As 2i + 1 is less than 2 · to, a
      // stays below from.
      const int a = (2 * i + 1) * from / (2 * to);
      taps[i] = {a, a, 0};
      continue;
    }
    // Sharp, 320 onto 480: factor is 2 and size 640. Pixel 0 has s = 0.17 and lies wholly in
    // source pixel 0; pixel 1 has s = 1.5, between enlarged pixels 1 and 2, so it mixes source
    // pixels 0 and 1 at t = 128; pixel 2 has s = 2.83, both of whose neighbours belong to source
    // pixel 1.
    const double s = (i + 0.5) * size / to - 0.5;
    const double floor = std::floor(s);
    const int p = static_cast<int>(floor);
    ScaleTap tap{std::clamp(p, 0, size - 1) / factor, std::clamp(p + 1, 0, size - 1) / factor,
                 static_cast<std::uint32_t>(std::lround((s - floor) * 256))};
    // A fraction just under 1 rounds to the full weight, which is b alone. With the next line this
    // leaves t at 0 to 255, and 0 wherever one pixel suffices, which WholeBlock and the copy in
    // Down test for.
    if (tap.t == 256) tap.a = tap.b;
    if (tap.a == tap.b) tap = {tap.a, tap.a, 0};
    taps[i] = tap;
  }
  return taps;
}

namespace {

// The taps of the picture: integer's blocks are the nearest pixel's, crt's lines are scaled
// across as sharp ones.
ScaleFilter TapsOf(ScaleFilter filter) {
  if (filter == ScaleFilter::Integer) return ScaleFilter::Nearest;
  if (filter == ScaleFilter::Crt) return ScaleFilter::Sharp;
  return filter;
}

}  // namespace

// Members are initialised in the order the class declares them: picture_ must stay ahead of
// across_ and down_, which take their sizes from it.
Scaler::Scaler(int width, int height, ScaleFilter filter, int bytes, ChannelBytes channels)
    : width_(width),
      height_(height),
      bytes_(bytes),
      picture_(PictureArea(filter, width, height)),
      across_(ScaleTaps(ScreenWidth, picture_.width, TapsOf(filter))),
      down_(ScaleTaps(ScreenHeight, picture_.height, TapsOf(filter))) {
  // Set in the body because block_ is declared before across_ and would otherwise be initialised
  // before the taps exist.
  block_ = WholeBlock(across_);
  // Where one of these tests fails, crt_ stays null and DrawRows falls back to Down, with the
  // sharp taps that TapsOf chose for crt.
  if (filter == ScaleFilter::Crt && bytes >= 3 && CrtFormFor(picture_.height) != CrtForm::None) {
    crt_ = std::make_unique<CrtRows>(picture_.width, picture_.height, bytes, channels);
  }
}

// Defined here and not in the header because deleting the CrtRows of crt_ needs its complete type.
Scaler::~Scaler() = default;
Scaler::Scaler(Scaler&&) noexcept = default;
Scaler& Scaler::operator=(Scaler&&) noexcept = default;

void Scaler::Draw(const std::uint8_t* pixels, const std::uint8_t* colours, std::uint8_t* out,
                  std::ptrdiff_t pitch) {
  Lines(pixels, colours);
  DrawRows(0, height_, out, pitch);
}

void Scaler::Lines(const std::uint8_t* pixels, const std::uint8_t* colours) {
  switch (bytes_) {
    case 1:
      return DrawLines<1>(pixels, colours);
    case 2:
      return DrawLines<2>(pixels, colours);
    case 3:
      return DrawLines<3>(pixels, colours);
    default:
      return DrawLines<4>(pixels, colours);
  }
}

void Scaler::DrawRows(int first, int last, std::uint8_t* out, std::ptrdiff_t pitch) const {
  const std::size_t lineBytes = std::size_t(picture_.width) * bytes_;
  // The black around the picture.
  const std::size_t left = std::size_t(picture_.x) * bytes_;
  const std::size_t right = std::size_t(width_ - picture_.x - picture_.width) * bytes_;
  for (int y = first; y < last; ++y) {
    std::uint8_t* row = out + y * pitch;
    // Counted from the picture's top, as down_ is; negative or past the height means a black row.
    const int inside = y - picture_.y;
    if (inside < 0 || inside >= picture_.height) {
      std::memset(row, 0, std::size_t(width_) * bytes_);
      continue;
    }
    std::memset(row, 0, left);
    if (crt_) {
      crt_->Row(lines_.data(), lineBytes, inside, row + left);
    } else {
      Down(lines_.data(), lineBytes, inside, row + left);
    }
    std::memset(row + left + lineBytes, 0, right);
  }
}

template <int Bytes>
void Scaler::DrawLines(const std::uint8_t* pixels, const std::uint8_t* colours) {
  const std::size_t lineBytes = std::size_t(picture_.width) * Bytes;
  // The size is the same at each call, so the storage is kept, and the loop overwrites all of it.
  lines_.resize(lineBytes * ScreenHeight);
  std::uint8_t line[ScreenWidth * Bytes];
  for (int y = 0; y < ScreenHeight; ++y) {
    const std::uint8_t* row = pixels + y * ScreenWidth;
    // Colours are looked up before any blending, since a mix of two palette indices would be an
    // unrelated colour.
    for (int x = 0; x < ScreenWidth; ++x)
      std::memcpy(line + x * Bytes, colours + row[x] * Bytes, Bytes);
    AcrossIn<Bytes>(line, &lines_[y * lineBytes]);
  }
}

void Scaler::Across(const std::uint8_t* line, std::uint8_t* out) const {
  switch (bytes_) {
    case 1:
      return AcrossIn<1>(line, out);
    case 2:
      return AcrossIn<2>(line, out);
    case 3:
      return AcrossIn<3>(line, out);
    default:
      return AcrossIn<4>(line, out);
  }
}

template <int Bytes>
void Scaler::AcrossIn(const std::uint8_t* line, std::uint8_t* out) const {
  switch (block_) {
    case 1:
      return Repeat<Bytes, 1>(line, out);
    case 2:
      return Repeat<Bytes, 2>(line, out);
    case 3:
      return Repeat<Bytes, 3>(line, out);
    case 4:
      return Repeat<Bytes, 4>(line, out);
    case 5:
      return Repeat<Bytes, 5>(line, out);
    case 6:
      return Repeat<Bytes, 6>(line, out);
    case 8:
      return Repeat<Bytes, 8>(line, out);
    case 9:
      return Repeat<Bytes, 9>(line, out);
    case 12:
      return Repeat<Bytes, 12>(line, out);
    // Block sizes without a case, such as 7, and a block_ of 0 go through the taps below, which
    // give the same pixels for whole blocks.
    default:
      break;
  }
  const ScaleTap* taps = across_.data();
  for (int x = 0; x < picture_.width; ++x) {
    Blend<Bytes>(line + taps[x].a * Bytes, line + taps[x].b * Bytes, taps[x].t, out + x * Bytes);
  }
}

void Scaler::Down(const std::uint8_t* lines, std::size_t lineBytes, int y,
                  std::uint8_t* out) const {
  const ScaleTap& tap = down_[y];
  const std::uint8_t* upper = lines + tap.a * lineBytes;
  if (tap.t == 0) {
    std::memcpy(out, upper, lineBytes);
    return;
  }
  // As plain bytes in 16-bit arithmetic the loop runs on many channels at once.
  const std::uint8_t* lower = lines + tap.b * lineBytes;
  // Here t is 1 to 255, so both weights fit and a sum reaches at most 65,408.
  const auto keep = static_cast<std::uint16_t>(256 - tap.t);
  const auto take = static_cast<std::uint16_t>(tap.t);
  for (std::size_t i = 0; i < lineBytes; ++i) {
    out[i] = static_cast<std::uint8_t>((upper[i] * keep + lower[i] * take + 128) >> 8);
  }
}
