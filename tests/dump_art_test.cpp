// --dump-art: the four PNGs of the unpacked art, laid out pixel for pixel as the art buffers
// hold it, and the usage error for a directory it cannot use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/art.h"
#include "tests/headless.h"
#include "tests/png.h"
#include "tests/program.h"

namespace {

// The program's art is unpacked from the same streams here, to compare the pictures with.
const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

struct PictureCase {
  const char* name;
  int width, height;
  std::function<int(int x, int y)> expected;  // the stored byte that pixel (x, y) shows
};

// Glyph g (1-based) is cell g of the font strip, its column c, row r at (16·(g − 1) + c, r);
// frame f is cell f of the sprite strip, its pixel (i, j) at (20·f + i, j).
TEST(DumpArt, WritesTheArtPixelForPixel) {
  const std::string directory = testing::TempDir() + "dump_art";
  ASSERT_EQ(RunProgram({"--dump-art", directory}).exitCode, 0);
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
  EXPECT_EQ(RunProgram({"--dump-art", file}).exitCode, 2);
  EXPECT_EQ(RunProgram({"--dump-art", testing::TempDir() + "no/such/parent"}).exitCode, 2);
  EXPECT_EQ(RunProgram({"--dump-art"}).exitCode, 2);
}

}  // namespace
