// Reads back the PNGs the program writes: any of them as RGB, an 8-bit indexed one as it is
// stored, its palette indices.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG's size and its pixels as 8-bit RGB, three bytes a pixel, row by row.
struct RgbPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// Empty (0 × 0) when the file is not there or does not decode whole.
inline RgbPng ReadRgbPng(const std::string& path) {
  RgbPng picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// An 8-bit indexed PNG as stored: its size and the palette index of every pixel, row by row.
struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  int At(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

namespace png_detail {

struct Reader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Reader() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

// Reads the indices without any transformation; false for a file that is no 8-bit indexed PNG.
inline bool ReadRows(Reader& in, IndexedPng& image) {
  if (setjmp(png_jmpbuf(in.png))) return false;
  png_init_io(in.png, in.file);
  png_read_info(in.png, in.info);
  if (png_get_color_type(in.png, in.info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(in.png, in.info) != 8 ||
      png_get_interlace_type(in.png, in.info) != PNG_INTERLACE_NONE) {
    return false;
  }
  image.width = static_cast<int>(png_get_image_width(in.png, in.info));
  image.height = static_cast<int>(png_get_image_height(in.png, in.info));
  image.indices.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    png_read_row(in.png, &image.indices[static_cast<std::size_t>(y) * image.width], nullptr);
  png_read_end(in.png, nullptr);
  return true;
}

}  // namespace png_detail

// Empty when the file is not there or not an 8-bit indexed PNG.
inline IndexedPng ReadIndexedPng(const std::string& path) {
  IndexedPng image;
  png_detail::Reader in;
  in.file = std::fopen(path.c_str(), "rb");
  if (in.file == nullptr) return image;
  in.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (in.png != nullptr) in.info = png_create_info_struct(in.png);
  if (in.info == nullptr || !png_detail::ReadRows(in, image)) return IndexedPng{};
  return image;
}
