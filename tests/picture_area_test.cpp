// Where each look puts the picture in an output, the screen's pixel under an output pixel, and
// that the scaler draws the picture there: nearest and integer the pixel under each output pixel
// exactly, every look black around it.
#include "output/picture_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "display/display.h"
#include "output/scaler.h"

// As a failure shows them.
static void PrintTo(const PictureRect& area, std::ostream* out) {
  *out << area.width << "x" << area.height << " at (" << area.x << ", " << area.y << "), blocks "
       << area.across << "x" << area.down;
}
static void PrintTo(const ScreenPixel& pixel, std::ostream* out) {
  *out << "(" << pixel.x << ", " << pixel.y << ")";
}

namespace {

constexpr ScaleFilter Looks[] = {ScaleFilter::Sharp, ScaleFilter::Nearest, ScaleFilter::Smooth,
                                 ScaleFilter::Integer, ScaleFilter::Crt};

std::string Name(ScaleFilter filter, int width, int height) {
  return std::string(FilterName(filter)) + " at " + std::to_string(width) + "x" +
         std::to_string(height);
}

struct Area {
  int width;
  int height;
  PictureRect fourToThree;  // sharp, nearest, smooth and crt
  PictureRect integer;
};

const Area Areas[] = {
    {960, 720, {0, 0, 960, 720, 0, 0}, {0, 60, 960, 600, 3, 3}},       // the default window
    {1280, 960, {0, 0, 1280, 960, 0, 0}, {0, 80, 1280, 800, 4, 4}},    // F12: square blocks
    {1600, 1200, {0, 0, 1600, 1200, 0, 0}, {0, 0, 1600, 1200, 5, 6}},  // the 4:3 shape in blocks
    {3300, 2500, {0, 12, 3300, 2475, 0, 0}, {50, 50, 3200, 2400, 10, 12}},  // twice that
    {1599, 1200, {0, 0, 1599, 1199, 0, 0}, {159, 200, 1280, 800, 4, 4}},    // a column short of it
    {1920, 1200, {160, 0, 1600, 1200, 0, 0}, {160, 0, 1600, 1200, 5, 6}},  // 16:10, 1600 x 1200 fit
    {1920, 1080, {240, 0, 1440, 1080, 0, 0}, {160, 40, 1600, 1000, 5, 5}},  // too low for that
    {1440, 1080, {0, 0, 1440, 1080, 0, 0}, {80, 140, 1280, 800, 4, 4}},
    {1366, 768, {171, 0, 1024, 768, 0, 0}, {203, 84, 960, 600, 3, 3}},  // 171 columns either side
    {1365,
     767,
     {171, 0, 1023, 767, 0, 0},
     {202, 83, 960, 600, 3, 3}},  // odd: 1022.67 wide, rounded
    {1001, 1001, {0, 125, 1001, 751, 0, 0}, {20, 200, 960, 600, 3, 3}},  // 750.75 tall
    {720, 1280, {0, 370, 720, 540, 0, 0}, {40, 440, 640, 400, 2, 2}},    // held upright
    {321, 201, {26, 0, 268, 201, 0, 0}, {0, 0, 320, 200, 1, 1}},         // a pixel to spare
    {320, 240, {0, 0, 320, 240, 0, 0}, {0, 20, 320, 200, 1, 1}},         // the smallest window
    {319, 240, {0, 0, 319, 239, 0, 0}, {0, 0, 319, 240, 0, 0}},  // no whole block: the nearest
};

TEST(PictureAreaTest, EachLookAtEachSize) {
  for (const Area& c : Areas) {
    for (const ScaleFilter look : Looks) {
      SCOPED_TRACE(Name(look, c.width, c.height));
      EXPECT_EQ(PictureArea(look, c.width, c.height),
                look == ScaleFilter::Integer ? c.integer : c.fourToThree);
    }
  }
}

// The window draws a look into its area's rectangle alone, and the page's canvas is a 4:3 box:
// the area of an area is the whole of it, blocks and all.
TEST(PictureAreaTest, AnAreaIsItsOwnArea) {
  int wrong = 0;
  std::string first;
  for (int width = 100; width <= 2000; width += 7) {
    for (int height = 100; height <= 2000; height += 3) {
      for (const ScaleFilter look : Looks) {
        const PictureRect area = PictureArea(look, width, height);
        const PictureRect whole{0, 0, area.width, area.height, area.across, area.down};
        if (PictureArea(look, area.width, area.height) != whole && wrong++ == 0) {
          first = Name(look, width, height);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "the first at " << first;
}

struct Under {
  ScaleFilter look;
  int width;
  int height;
  int x;
  int y;
  std::optional<ScreenPixel> pixel;
};

constexpr std::nullopt_t None = std::nullopt;

const Under Unders[] = {
    // 4 × 4.8 output pixels a pixel: a row is the output rows whose centres lie in it.
    {ScaleFilter::Sharp, 1280, 960, 0, 0, ScreenPixel{0, 0}},
    {ScaleFilter::Sharp, 1280, 960, 3, 4, ScreenPixel{0, 0}},
    {ScaleFilter::Sharp, 1280, 960, 4, 5, ScreenPixel{1, 1}},
    {ScaleFilter::Sharp, 1280, 960, 7, 9, ScreenPixel{1, 1}},
    {ScaleFilter::Sharp, 1280, 960, 8, 10, ScreenPixel{2, 2}},
    {ScaleFilter::Sharp, 1280, 960, 1279, 959, ScreenPixel{319, 199}},
    {ScaleFilter::Sharp, 1280, 960, 1280, 0, None},  // past the output
    {ScaleFilter::Sharp, 1280, 960, -1, 0, None},
    // Bars left and right; 4.5 × 5.4 a pixel.
    {ScaleFilter::Nearest, 1920, 1080, 239, 0, None},
    {ScaleFilter::Nearest, 1920, 1080, 240, 0, ScreenPixel{0, 0}},
    {ScaleFilter::Nearest, 1920, 1080, 243, 4, ScreenPixel{0, 0}},
    {ScaleFilter::Nearest, 1920, 1080, 244, 5, ScreenPixel{1, 1}},
    {ScaleFilter::Nearest, 1920, 1080, 1679, 1079, ScreenPixel{319, 199}},
    {ScaleFilter::Nearest, 1920, 1080, 1680, 1079, None},
    // 3.2 × 3.84 a pixel, at x 171.
    {ScaleFilter::Smooth, 1366, 768, 170, 400, None},
    {ScaleFilter::Smooth, 1366, 768, 171, 3, ScreenPixel{0, 0}},
    {ScaleFilter::Smooth, 1366, 768, 173, 4, ScreenPixel{0, 1}},
    {ScaleFilter::Smooth, 1366, 768, 174, 4, ScreenPixel{1, 1}},
    {ScaleFilter::Smooth, 1366, 768, 1194, 767, ScreenPixel{319, 199}},
    {ScaleFilter::Smooth, 1366, 768, 1195, 767, None},
    // 3 × 3.6 a pixel.
    {ScaleFilter::Crt, 960, 720, 2, 3, ScreenPixel{0, 0}},
    {ScaleFilter::Crt, 960, 720, 3, 4, ScreenPixel{1, 1}},
    {ScaleFilter::Crt, 960, 720, 959, 719, ScreenPixel{319, 199}},
    // Odd: 3.128 × 3.755 a pixel, bars above and below.
    {ScaleFilter::Nearest, 1001, 1001, 0, 124, None},
    {ScaleFilter::Nearest, 1001, 1001, 0, 125, ScreenPixel{0, 0}},
    {ScaleFilter::Nearest, 1001, 1001, 2, 128, ScreenPixel{0, 0}},
    {ScaleFilter::Nearest, 1001, 1001, 3, 129, ScreenPixel{1, 1}},
    {ScaleFilter::Nearest, 1001, 1001, 1000, 875, ScreenPixel{319, 199}},
    {ScaleFilter::Nearest, 1001, 1001, 1000, 876, None},
    // Integer's blocks: 5 × 5 at (160, 40), 5 × 6 from the corner, 3 × 3 below bars.
    {ScaleFilter::Integer, 1920, 1080, 159, 40, None},
    {ScaleFilter::Integer, 1920, 1080, 160, 39, None},
    {ScaleFilter::Integer, 1920, 1080, 160, 40, ScreenPixel{0, 0}},
    {ScaleFilter::Integer, 1920, 1080, 164, 44, ScreenPixel{0, 0}},
    {ScaleFilter::Integer, 1920, 1080, 165, 45, ScreenPixel{1, 1}},
    {ScaleFilter::Integer, 1920, 1080, 1755, 1035, ScreenPixel{319, 199}},
    {ScaleFilter::Integer, 1920, 1080, 1759, 1039, ScreenPixel{319, 199}},
    {ScaleFilter::Integer, 1920, 1080, 1760, 1039, None},
    {ScaleFilter::Integer, 1920, 1080, 1759, 1040, None},
    {ScaleFilter::Integer, 1600, 1200, 4, 5, ScreenPixel{0, 0}},
    {ScaleFilter::Integer, 1600, 1200, 5, 6, ScreenPixel{1, 1}},
    {ScaleFilter::Integer, 1600, 1200, 1599, 1199, ScreenPixel{319, 199}},
    {ScaleFilter::Integer, 960, 720, 0, 59, None},
    {ScaleFilter::Integer, 960, 720, 2, 62, ScreenPixel{0, 0}},
    {ScaleFilter::Integer, 960, 720, 3, 63, ScreenPixel{1, 1}},
    {ScaleFilter::Integer, 960, 720, 959, 659, ScreenPixel{319, 199}},
    {ScaleFilter::Integer, 960, 720, 959, 660, None},
    // Narrower than the screen: column 159 falls between output pixels 158 and 159.
    {ScaleFilter::Integer, 319, 240, 158, 0, ScreenPixel{158, 0}},
    {ScaleFilter::Integer, 319, 240, 159, 1, ScreenPixel{160, 1}},
    {ScaleFilter::Integer, 319, 240, 318, 239, ScreenPixel{319, 199}},
};

TEST(PixelUnderTest, EdgesOfPixelsAndOfThePicture) {
  for (const Under& c : Unders) {
    SCOPED_TRACE(Name(c.look, c.width, c.height) + ", (" + std::to_string(c.x) + ", " +
                 std::to_string(c.y) + ")");
    EXPECT_EQ(PixelUnder(PictureArea(c.look, c.width, c.height), c.x, c.y), c.pixel);
  }
}

// Sharp and smooth blend two columns and two rows of the page: the one under is one of them.
TEST(PixelUnderTest, IsOneOfThePixelsThatSharpAndSmoothBlend) {
  for (const ScaleFilter look : {ScaleFilter::Sharp, ScaleFilter::Smooth}) {
    for (const Area& c : Areas) {
      SCOPED_TRACE(Name(look, c.width, c.height));
      const PictureRect area = PictureArea(look, c.width, c.height);
      const std::vector<ScaleTap> across = ScaleTaps(ScreenWidth, area.width, look);
      const std::vector<ScaleTap> down = ScaleTaps(ScreenHeight, area.height, look);
      int wrong = 0;
      for (int u = 0; u < area.width; ++u) {
        const int x = PixelUnder(area, area.x + u, area.y).value().x;
        wrong += x != across[u].a && x != across[u].b;
      }
      for (int v = 0; v < area.height; ++v) {
        const int y = PixelUnder(area, area.x, area.y + v).value().y;
        wrong += y != down[v].a && y != down[v].b;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A page of every index in a pattern that no two neighbours share, and colours that tell the
// indices apart in every channel.
struct Page {
  std::uint8_t pixels[PageBytes];
  std::uint8_t colours[768];
  Page() {
    for (int i = 0; i < PageBytes; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320 * 3);
    for (int i = 0; i < 256; ++i) {
      colours[3 * i] = static_cast<std::uint8_t>(i);
      colours[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
      colours[3 * i + 2] = static_cast<std::uint8_t>(i ^ 0x5A);
    }
  }
};

// The output pixels that are not as they should be: black outside the picture, and inside it for
// nearest and integer the colour of the pixel under it.
int Wrong(const Page& page, ScaleFilter look, int width, int height,
          const std::vector<std::uint8_t>& out) {
  const PictureRect area = PictureArea(look, width, height);
  const bool exact = look == ScaleFilter::Nearest || look == ScaleFilter::Integer;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::optional<ScreenPixel> under = PixelUnder(area, x, y);
      if (under && !exact) continue;
      const std::uint8_t* colour =
          page.colours + 3 * (under ? page.pixels[under->y * ScreenWidth + under->x] : 0);
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t want = under ? colour[k] : 0;
        wrong += out[(std::size_t(y) * width + x) * 3 + k] != want;
      }
    }
  }
  return wrong;
}

TEST(ScalerPictureTest, ThePictureWhereItsAreaIsAndBlackAroundIt) {
  const Page page;
  for (const Area& c : Areas) {
    for (const ScaleFilter look : Looks) {
      SCOPED_TRACE(Name(look, c.width, c.height));
      std::vector<std::uint8_t> out(std::size_t(c.width) * c.height * 3, 0xEE);
      Scaler(c.width, c.height, look, 3).Draw(page.pixels, page.colours, out.data(), c.width * 3);
      EXPECT_EQ(Wrong(page, look, c.width, c.height, out), 0);
    }
  }
}

}  // namespace
