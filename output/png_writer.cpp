// PNG files through libpng.
#include "output/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

namespace {

// libpng's errors end the file's writing, which then says why in one line of its own; nothing
// of libpng's goes to stderr.
extern "C" void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

// libpng's state for one file, freed with it.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngWrite() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~PngWrite() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;
};

// Pixels of one channel are indices into the palette; three are red, green and blue; four are
// those and alpha.
bool WriteRows(PngWrite& out, std::FILE* file, int width, int height, int channels,
               const std::uint8_t* pixels, const std::uint8_t* palette) {
  if (setjmp(png_jmpbuf(out.png))) return false;
  png_init_io(out.png, file);
  if (palette != nullptr) {
    // Frames are many and large: fast compression, no row filters on indexed data.
    png_set_compression_level(out.png, 1);
    png_set_filter(out.png, 0, PNG_FILTER_NONE);
  }
  const int type = channels == 1   ? PNG_COLOR_TYPE_PALETTE
                   : channels == 3 ? PNG_COLOR_TYPE_RGB
                                   : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(out.png, out.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }
    png_set_PLTE(out.png, out.info, colours, 256);
  }
  png_write_info(out.png, out.info);
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    png_write_row(out.png, const_cast<png_bytep>(pixels + y * rowBytes));
  }
  png_write_end(out.png, out.info);
  return true;
}

// Into a file made and not yet committed.
bool WritePng(OutputFile& file, int width, int height, int channels, const std::uint8_t* pixels,
              const std::uint8_t* palette) {
  if (file.Failed()) return false;
  PngWrite out;
  errno = 0;
  if (out.info == nullptr ||
      !WriteRows(out, file.Stream(), width, height, channels, pixels, palette)) {
    return file.Fail(errno != 0 ? errno : EIO);
  }
  return true;
}

bool WritePng(const std::string& path, int width, int height, int channels,
              const std::uint8_t* pixels, const std::uint8_t* palette, std::string& problem) {
  OutputFile file;
  const bool written = file.Create(path) &&
                       WritePng(file, width, height, channels, pixels, palette) && file.Commit();
  if (!written) problem = file.Problem();
  return written;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint8_t* palette, std::string& problem) {
  return WritePng(path, width, height, 1, pixels, palette, problem);
}

bool WriteRgbPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                 std::string& problem) {
  return WritePng(path, width, height, 3, pixels, nullptr, problem);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                  std::string& problem) {
  return WritePng(path, width, height, 4, pixels, nullptr, problem);
}

bool WriteIndexedPng(OutputFile& file, int width, int height, const std::uint8_t* pixels,
                     const std::uint8_t* palette) {
  return WritePng(file, width, height, 1, pixels, palette);
}

bool WriteRgbPng(OutputFile& file, int width, int height, const std::uint8_t* pixels) {
  return WritePng(file, width, height, 3, pixels, nullptr);
}
