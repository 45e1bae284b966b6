// --dump-art: the four PNGs of the unpacked art, laid out pixel for pixel as the art buffers
// hold it, and the usage error for a directory it cannot use.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/art.h"
#include "tests/headless.h"

namespace {

// The program's art is unpacked from the same streams here, to compare the pictures with.
const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

int RunProgram(const std::string& arguments) {
  const std::string command = std::string(BOWALURET_BINARY) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An 8-bit indexed PNG as stored: its size and the palette index of every pixel, row by row.
struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  int At(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

struct PngReader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

// Reads the indices without any transformation; false for a file that is no 8-bit indexed PNG.
bool ReadRows(PngReader& in, IndexedPng& image) {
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
    png_read_row(in.png, &image.indices[y * image.width], nullptr);
  png_read_end(in.png, nullptr);
  return true;
}

// Empty when the file is not there or not an 8-bit indexed PNG.
IndexedPng ReadIndexedPng(const std::string& path) {
  IndexedPng image;
  PngReader in;
  in.file = std::fopen(path.c_str(), "rb");
  if (in.file == nullptr) return image;
  in.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (in.png != nullptr) in.info = png_create_info_struct(in.png);
  if (in.info == nullptr || !ReadRows(in, image)) return IndexedPng{};
  return image;
}

struct PictureCase {
  const char* name;
  int width, height;
  std::function<int(int x, int y)> expected;  // the stored byte that pixel (x, y) shows
};

// Glyph g (1-based) is cell g of the font strip, its column c, row r at (16·(g − 1) + c, r);
// frame f is cell f of the sprite strip, its pixel (i, j) at (20·f + i, j).
TEST(DumpArt, WritesTheArtPixelForPixel) {
  const std::string directory = testing::TempDir() + "dump_art";
  ASSERT_EQ(RunProgram("--dump-art " + directory), 0);
  const PictureCase cases[] = {
      {"font.png", 1184, 27,
       [](int x, int y) {
         return GlyphSet[x / GlyphColumns + 1][y + GlyphRows * (x % GlyphColumns)];
       }},
      {"picture.png", 168, 140, [](int x, int y) { return Picture[x + PictureWidth * y]; }},
      {"logo.png", 192, 30, [](int x, int y) { return Logo[x + LogoWidth * y]; }},
      {"sprites.png", 720, 28,
       [](int x, int y) {
         return SpriteFrames[x / SpriteWidth][x % SpriteWidth + SpriteWidth * y];
       }},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexedPng png = ReadIndexedPng(directory + "/" + c.name);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (png.At(x, y) == c.expected(x, y)) continue;
        if (++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << png.At(x, y) << ", not "
                        << c.expected(x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(DumpArt, UnusableDirectoryIsAUsageError) {
  const std::string file = testing::TempDir() + "dump_art_file";
  std::ofstream(file) << "not a directory";
  EXPECT_EQ(RunProgram("--dump-art " + file), 2);
  EXPECT_EQ(RunProgram("--dump-art " + testing::TempDir() + "no/such/parent"), 2);
  EXPECT_EQ(RunProgram("--dump-art"), 2);
}

}  // namespace
