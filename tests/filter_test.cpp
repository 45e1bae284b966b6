// The crt look: its forms by height, its scan lines as an F12 screenshot shows them, and its mask.
// Where every look puts the picture is tests/picture_area_test.cpp's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "output/crt.h"
#include "output/scaler.h"
#include "output/screenshot.h"
#include "program.h"
#include "tests/png.h"

namespace {

TEST(CrtFilterTest, FormsByHeight) {
  const struct {
    int height;
    CrtForm form;
  } cases[] = {{449, CrtForm::None},       {450, CrtForm::SingleScan}, {720, CrtForm::SingleScan},
               {899, CrtForm::SingleScan}, {900, CrtForm::DoubleScan}, {1080, CrtForm::DoubleScan}};
  for (const auto& c : cases) EXPECT_EQ(CrtFormFor(c.height), c.form) << c.height;
}

// An F12 screenshot of a page in two flat colours, a dark grey above and a light one below,
// read back as the mean of each row's channels over the middle columns.
std::vector<double> CrtRowMeans(TemporaryFolder& folder) {
  std::vector<std::uint8_t> pixels(PageBytes, 1);
  std::fill(pixels.begin() + PageBytes / 2, pixels.end(), 2);
  std::uint8_t dac[768] = {};
  for (int k = 0; k < 3; ++k) {
    dac[3 + k] = 20;  // of 63
    dac[6 + k] = 58;
  }
  const std::string path = folder / "f12.png";
  std::string problem;
  EXPECT_TRUE(WriteScreenshot(path, pixels.data(), dac, ScaleFilter::Crt, problem)) << problem;
  const RgbPng shot = ReadRgbPng(path);
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 960);
  std::vector<double> means(shot.height);
  for (int y = 0; y < shot.height; ++y) {
    double sum = 0;
    for (int i = 300 * 3; i < 900 * 3; ++i) sum += shot.rgb[y * shot.width * 3 + i];
    means[y] = sum / (600 * 3);
  }
  return means;
}

// 960 rows show 400 lines, 2.4 rows a line: the 24 rows of five pixel rows hold ten lines.
TEST(CrtFilterTest, TwoScanLinesAPixelRowInAnF12Screenshot) {
  TemporaryFolder folder;
  const std::vector<double> means = CrtRowMeans(folder);
  ASSERT_EQ(means.size(), 960u);
  const double dark = 20 * 255 / 63.0;
  const double light = 58 * 255 / 63.0;
  // Rows whose centre lies near a line's centre, and near the gap between two lines.
  const auto contrast = [&](int from, int to) {
    double centres = 0, gaps = 0;
    int centreRows = 0, gapRows = 0;
    for (int y = from; y < to; ++y) {
      const double line = (y + 0.5) / 2.4;
      const double off = line - static_cast<int>(line) - 0.5;  // from the line's centre
      if (off > -0.15 && off < 0.15) {
        centres += means[y];
        ++centreRows;
      } else if (off < -0.35 || off > 0.35) {
        gaps += means[y];
        ++gapRows;
      }
    }
    return (centres / centreRows) / (gaps / gapRows);
  };
  const double darkContrast = contrast(24, 456);
  const double lightContrast = contrast(504, 936);
  EXPECT_GT(darkContrast, 1.15);  // the lines and their gaps
  EXPECT_GT(lightContrast, 1.02);
  EXPECT_LT(lightContrast, darkContrast * 0.95);  // the glow fills a light colour's gaps
  // Periodic with the pixel rows: five of them span 24 rows.
  for (int y = 24; y + 24 < 456; ++y) EXPECT_NEAR(means[y], means[y + 24], 1.0) << y;
  for (int y = 504; y + 24 < 936; ++y) EXPECT_NEAR(means[y], means[y + 24], 1.0) << y;
  // And each flat area keeps its brightness on average.
  double darkMean = 0, lightMean = 0;
  for (int y = 24; y < 456; ++y) darkMean += means[y] / 432;
  for (int y = 504; y < 936; ++y) lightMean += means[y] / 432;
  EXPECT_NEAR(darkMean, dark, dark * 0.03);
  EXPECT_NEAR(lightMean, light, light * 0.06);
}

// The mask: three columns a triad, each brighter in its own colour.
TEST(CrtFilterTest, AFaintMaskOfThreeColumns) {
  std::vector<std::uint8_t> pixels(PageBytes, 1);
  const std::uint8_t colours[6] = {0, 0, 0, 150, 150, 150};
  std::vector<std::uint8_t> out(1440 * 1080 * 3);
  Scaler(1440, 1080, ScaleFilter::Crt, 3).Draw(pixels.data(), colours, out.data(), 1440 * 3);
  const std::uint8_t* row = &out[540 * 1440 * 3];
  for (int x = 300; x < 306; ++x) {
    const std::uint8_t* pixel = row + x * 3;
    const int own = x % 3;
    for (int k = 0; k < 3; ++k) {
      if (k == own) continue;
      EXPECT_GT(pixel[own], pixel[k]) << x;
      EXPECT_LT(pixel[own] - pixel[k], 30) << x;
    }
  }
}

}  // namespace
