// The picture reveal on the headless host: the brightness table, the border, the frozen
// background with bar, logo and name, the relief frame by frame, and the logo given back.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/heap.h"
#include "scenes/scenes.h"
#include "tests/scene_fixture.h"
#include "text/text.h"

namespace {

std::uint8_t BackgroundAt(int x, int y) {
  return static_cast<std::uint8_t>(10 + (7 * x + 3 * y) % 50);
}

class PictureReveal : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShow();
    MakeGlyphs();
    if (Logo == nullptr) Logo = static_cast<std::uint8_t*>(TakeBlock("Logo", LogoBytes));
    MakeLogo();
    QuietHost();

    // The title's last frame: flames alone on WorkPage, with texts (here a block of 200) on
    // BackPage and DisplayPage, and bar and logo (here 90) on SparePage.
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) PutPixel(x, y, BackgroundAt(x, y), WorkPage);
    }
    CopyPage(WorkPage, BackPage);
    FillBox(280, 0, 319, 10, 200, BackPage);
    CopyPage(BackPage, DisplayPage);
    ClearPage(90, SparePage);

    // The reveal sets Brightness only for 0 and the picture colours 105..255, so the values
    // 1..40, never in the art, carry brightnesses of the test's own: up to 40, beyond the cap.
    for (int v = 1; v <= 40; ++v) Brightness[v] = static_cast<std::uint8_t>(v);
    for (int r = 0; r < PictureHeight; ++r) {
      for (int c = 0; c < PictureWidth; ++c) {
        std::uint8_t p;
        switch (r % 4) {
          case 0:
            p = static_cast<std::uint8_t>(1 + (c + 2 * r) % 40);
            break;
          case 1:
            p = c % 3 == 0 ? 0 : 105;
            break;  // unpainted, and the black colour 105
          default:
            p = static_cast<std::uint8_t>(105 + (c + 3 * r) % 151);
            break;
        }
        PictureAt(c, r) = p;
      }
    }
    interior = std::vector<std::uint8_t>(Picture, Picture + PictureBytes);
    heapBefore = HeapBytesInUse();
  }

  // The brightness each area pixel shows: the picture upside down, its row 0 on screen row 154.
  int BrightnessAt(int x, int y) const { return Brightness[PictureAt(x - 97, 154 - y)]; }

  std::vector<std::uint8_t> interior;
  std::size_t heapBefore = 0;
};

TEST_F(PictureReveal, BuildsBrightnessBorderAndPalette) {
  PlayPictureReveal();

  for (int i = 105; i <= 255; ++i) {
    EXPECT_EQ(Brightness[i], (PictureRed[i] + PictureGreen[i] + PictureBlue[i]) / 5) << i;
    std::uint8_t r, g, b;
    GetColor(i, r, g, b);
    EXPECT_EQ(r, PictureRed[i]) << i;
    EXPECT_EQ(g, PictureGreen[i]) << i;
    EXPECT_EQ(b, PictureBlue[i]) << i;
  }
  EXPECT_EQ(Brightness[0], 0);
  for (int r = 0; r < PictureHeight; ++r) {
    for (int c = 0; c < PictureWidth; ++c) {
      const bool border = r == 0 || r == 139 || c == 0 || c == 167;
      ASSERT_EQ(PictureAt(c, r), border ? 147 : interior[c + PictureWidth * r]) << c << ", " << r;
    }
  }
  EXPECT_EQ(Logo, nullptr);
  EXPECT_EQ(HeapBytesInUse(), heapBefore - LogoBytes);
}

TEST_F(PictureReveal, FreezesTheBackgroundAndRaisesTheReliefUpsideDown) {
  const std::vector<std::uint8_t> logo(Logo, Logo + LogoBytes);
  const std::vector<std::uint8_t> spare = Snapshot(SparePage);
  std::vector<int> levels;
  bool reliefFrames = true;
  // A pixel of brightness 40 tells how many frames a refresh shows; the whole area must agree.
  int probeX = 0, probeY = 0;
  for (int x = 97; x <= 264 && probeX == 0; ++x) {
    for (int y = 15; y <= 154; ++y) {
      if (Brightness[PictureAt(x - 97, 154 - y)] == 40 && y != 15 && y != 154 && x != 97 &&
          x != 264) {
        probeX = x, probeY = y;
        break;
      }
    }
  }
  ASSERT_NE(probeX, 0);
  Refreshes().onRefresh = [&](const Screen& screen) {
    if (screen.pixels[320 * 5 + 300] == 200) return;  // still the title's frame
    const int level = screen.pixels[320 * probeY + probeX] - BackgroundAt(probeX, probeY);
    levels.push_back(level);
    for (int x = 97; x <= 264; ++x) {
      for (int y = 15; y <= 154; ++y) {
        const int lifted = std::min(BrightnessAt(x, y), level);
        if (screen.pixels[320 * y + x] != BackgroundAt(x, y) + lifted) reliefFrames = false;
      }
    }
  };
  PlayPictureReveal();
  Refreshes().onRefresh = nullptr;

  std::vector<std::uint8_t> back(PageBytes);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      std::uint8_t v = x <= 41 ? BarColour(x) : BackgroundAt(x, y);
      const int c = 195 - y, r = x - 6;
      if (c >= 0 && c < LogoWidth && r >= 0 && r < LogoHeight && logo[c + LogoWidth * r] != 0) {
        v = static_cast<std::uint8_t>(BackgroundAt(x, y) - logo[c + LogoWidth * r]);
      }
      back[320 * y + x] = v;
    }
  }
  DrawText("Brinti Bolgoke", 110, 160, TitleStyle, back.data());
  EXPECT_EQ(Snapshot(BackPage), back);

  // Each area pixel ends min(b, 31) above the frozen background; unpainted pixels and colour
  // 105 (brightness 0) never change.
  std::vector<std::uint8_t> relief = back;
  for (int x = 97; x <= 264; ++x) {
    for (int y = 15; y <= 154; ++y) {
      relief[320 * y + x] =
          static_cast<std::uint8_t>(back[320 * y + x] + std::min(BrightnessAt(x, y), 31));
    }
  }
  EXPECT_EQ(Snapshot(WorkPage), relief);
  EXPECT_EQ(Snapshot(DisplayPage), relief);
  EXPECT_EQ(Snapshot(SparePage), spare);

  // The refreshes show the frozen frame and then the relief after frames 0..29, one index a
  // frame; frame 30's image is left for the next scene's first refresh.
  std::vector<int> expected(31);
  for (int n = 0; n <= 30; ++n) expected[n] = n;
  EXPECT_EQ(levels, expected);
  EXPECT_TRUE(reliefFrames);
}

}  // namespace
