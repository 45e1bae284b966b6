// The colour fade-in on the headless host: the invisible redraw in the picture's own indices,
// the fade step by step with its truncation toward zero, and what the scene leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenes/scenes.h"
#include "tests/scene_fixture.h"

namespace {

std::uint8_t BackgroundAt(int x, int y) {
  return static_cast<std::uint8_t>(20 + (3 * x + y) % 30);
}
bool InArea(int x, int y) {
  return x >= 97 && x <= 264 && y >= 15 && y <= 154;
}

// Two picture colours with shades of their own: one whose shade lies 5 above it in red (so its
// red must be 58 at most), one whose shade equals it. The other colours have brightness 1..6,
// the border 12 and colour 105 0.
int FirstColourWithRedUpTo58() {
  for (int i = 106; i <= 255; ++i) {
    if (i != 147 && PictureRed[i] <= 58) return i;
  }
  return 0;
}
const int Below = FirstColourWithRedUpTo58();
const int Equal = Below == 255 ? 254 : Below + 1 == 147 ? 148 : Below + 1;

class PictureFadeIn : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShow();
    QuietHost();
    ASSERT_NE(Below, 0);
    Brightness[0] = 0;
    for (int i = 105; i <= 255; ++i) Brightness[i] = static_cast<std::uint8_t>(1 + i % 6);
    Brightness[105] = 0;
    Brightness[147] = 12;
    Brightness[Below] = 7;
    Brightness[Equal] = 8;

    for (int r = 0; r < PictureHeight; ++r) {
      for (int c = 0; c < PictureWidth; ++c) {
        const bool border = r == 0 || r == 139 || c == 0 || c == 167;
        std::uint8_t p = static_cast<std::uint8_t>(105 + (c + 7 * r) % 151);
        if ((c + r) % 9 == 0) p = 0;
        PictureAt(c, r) = border ? 147 : p;
      }
    }
    // The settled background: 40 under the picture, the upright relief over it.
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x)
        PutPixel(x, y, InArea(x, y) ? 40 : BackgroundAt(x, y), BackPage);
    }
    CopyPage(BackPage, WorkPage);
    for (int x = 97; x <= 264; ++x) {
      for (int y = 15; y <= 154; ++y) {
        PutPixel(x, y, 40 + Brightness[PictureAt(x - 97, y - 15)], WorkPage);
      }
    }
    CopyPage(WorkPage, DisplayPage);
    ClearPage(90, SparePage);

    // The shades 40..71; the shade of colour 105, 40, is red 63 so that its fade counts the
    // steps: PictureRed[105] is black, and its red is j at step j.
    for (int k = 41; k <= 71; ++k) SetColor(k, (5 * k) % 64, (11 * k) % 64, (17 * k) % 64);
    SetColor(40, 63, 10, 20);
    SetColor(47, PictureRed[Below] + 5, PictureGreen[Below], PictureBlue[Below]);
    SetColor(48, PictureRed[Equal], PictureGreen[Equal], PictureBlue[Equal]);
    for (int i = 105; i <= 255; ++i) SetColor(i, PictureRed[i], PictureGreen[i], PictureBlue[i]);
    QuietHost();
  }
};

// The screen as a viewer sees it: every pixel's colour.
std::vector<std::uint8_t> Colours(const Screen& screen) {
  std::vector<std::uint8_t> colours(3 * PageBytes);
  for (int p = 0; p < PageBytes; ++p)
    std::copy_n(screen.palette + 3 * screen.pixels[p], 3, &colours[3 * p]);
  return colours;
}

TEST_F(PictureFadeIn, FadesFromTheReliefShadesToThePictureColours) {
  ASSERT_EQ(PictureRed[105], 0);
  const std::vector<std::uint8_t> palette = PaletteSnapshot();
  const std::vector<std::uint8_t> before = Colours({DisplayPage, palette.data()});
  struct Seen {
    int step;  // the red of colour 105
    int belowRed;
    bool equalKept;
    bool unchanged;
  };
  std::vector<Seen> seen;
  Refreshes().onRefresh = [&](const Screen& screen) {
    const std::uint8_t* below = screen.palette + 3 * Below;
    const std::uint8_t* equal = screen.palette + 3 * Equal;
    seen.push_back({screen.palette[3 * 105], below[0],
                    equal[0] == PictureRed[Equal] && equal[1] == PictureGreen[Equal] &&
                        equal[2] == PictureBlue[Equal],
                    Colours(screen) == before});
  };
  PlayPictureFadeIn();
  Refreshes().onRefresh = nullptr;

  // Every refresh of the scene shows one step of the fade, 63 down to 0, in order.
  std::vector<int> steps, expected;
  for (const Seen& s : seen) {
    if (steps.empty() || steps.back() != s.step) steps.push_back(s.step);
  }
  for (int j = 63; j >= 0; --j) expected.push_back(j);
  EXPECT_EQ(steps, expected);

  for (const Seen& s : seen) {
    // Until the second step the screen looks exactly as it did: the redraw and the first
    // step change no colour a viewer sees.
    EXPECT_EQ(s.unchanged, s.step == 63) << "step " << s.step;
    EXPECT_TRUE(s.equalKept) << "step " << s.step;
    // A red difference of -5 is divided toward zero: 4 above the picture colour at step 62.
    const int lift = (5 * s.step) / 63;
    EXPECT_EQ(s.belowRed, PictureRed[Below] + lift) << "step " << s.step;
  }
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
    return s.step == 62 && s.belowRed == PictureRed[Below] + 4;
  }));
}

TEST_F(PictureFadeIn, LeavesThePictureInItsOwnIndicesAndColours) {
  const std::vector<std::uint8_t> work = Snapshot(WorkPage);
  const std::vector<std::uint8_t> back = Snapshot(BackPage);
  const std::vector<std::uint8_t> spare = Snapshot(SparePage);
  const std::vector<std::uint8_t> palette = PaletteSnapshot();
  PlayPictureFadeIn();

  std::vector<std::uint8_t> expected = work;
  for (int x = 97; x <= 264; ++x) {
    for (int y = 15; y <= 154; ++y) {
      const std::uint8_t p = PictureAt(x - 97, y - 15);
      expected[320 * y + x] = p != 0 ? p : 105;
    }
  }
  EXPECT_EQ(Snapshot(WorkPage), expected);
  EXPECT_EQ(Snapshot(DisplayPage), expected);
  EXPECT_EQ(Snapshot(BackPage), back);
  EXPECT_EQ(Snapshot(SparePage), spare);
  // Colours 105..255 end as the picture palette, as they stood on entry; 0..104 unchanged.
  EXPECT_EQ(PaletteSnapshot(), palette);
}

}  // namespace
