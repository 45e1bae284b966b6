// The picture's place in an output, and its way back to the screen's pixels.
#include "output/picture_area.h"

#include <algorithm>

#include "display/display.h"

namespace {

// The largest 4:3 rectangle, its other side rounded to the nearest pixel.
PictureRect FourToThree(int width, int height) {
  PictureRect area{0, 0, width, height, 0, 0};
  if (width * 3 > height * 4) {
    area.width = (height * 8 + 3) / 6;
  } else {
    area.height = (width * 6 + 4) / 8;
  }
  return area;
}

PictureRect WholeBlocks(int width, int height) {
  if (width >= 1600 && height >= 1200) {
    const int times = std::min(width / 1600, height / 1200);
    return {0, 0, 1600 * times, 1200 * times, 5 * times, 6 * times};
  }
  if (const int block = std::min(width / ScreenWidth, height / ScreenHeight); block > 0) {
    return {0, 0, ScreenWidth * block, ScreenHeight * block, block, block};
  }
  return {0, 0, width, height, 0, 0};
}

// The screen's column or row under output pixel `at` of a picture `size` pixels across.
int Under(int at, int size, int screen) {
  return static_cast<int>((2 * static_cast<long long>(at) + 1) * screen / (2LL * size));
}

}  // namespace

const char* FilterName(ScaleFilter filter) {
  switch (filter) {
    case ScaleFilter::Sharp:
      return "sharp";
    case ScaleFilter::Nearest:
      return "nearest";
    case ScaleFilter::Smooth:
      return "smooth";
    case ScaleFilter::Integer:
      return "integer";
    case ScaleFilter::Crt:
      return "crt";
  }
  return "";
}

PictureRect PictureArea(ScaleFilter filter, int width, int height) {
  PictureRect area =
      filter == ScaleFilter::Integer ? WholeBlocks(width, height) : FourToThree(width, height);
  area.x = (width - area.width) / 2;
  area.y = (height - area.height) / 2;
  return area;
}

std::optional<ScreenPixel> PixelUnder(const PictureRect& area, int x, int y) {
  const int u = x - area.x;
  const int v = y - area.y;
  if (u < 0 || v < 0 || u >= area.width || v >= area.height) return std::nullopt;
  return ScreenPixel{Under(u, area.width, ScreenWidth), Under(v, area.height, ScreenHeight)};
}
