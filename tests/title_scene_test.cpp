// The title scene on the headless host: how it ends with and without a key, what it leaves on
// each page, what the screen shows before the flames are up, and the flames themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "tests/scene_fixture.h"
#include "text/text.h"

namespace {

constexpr std::uint64_t Seed = 11;

struct TitleText {
  const char* text;
  std::int16_t x, restY;
};
const TitleText Texts[] = {{"B o w a l u r e t K", 80, 8},
                           {"featuring", 130, 48},
                           {"Jiltor Gorppp", 110, 96},
                           {"and", 160, 128},
                           {"Brinti Bolgoke", 110, 160}};

bool IsLogoPixel(int x, int y) {
  const int c = 195 - y, r = x - 6;
  return c >= 0 && c < LogoWidth && r >= 0 && r < LogoHeight && Logo[c + LogoWidth * r] != 0;
}

// The walker's x after its move in frame t >= 176.
std::int16_t WalkerXAfter(int t) {
  const int x = 320 - 4 * ((t - 175) % 80);
  return static_cast<std::int16_t>(x == 0 ? 320 : x);
}

class TitleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShow();
    MakeGlyphs();
    MakeLogo();
    MakeSprites(true);
    QuietHost();
    for (Page page : {DisplayPage, WorkPage, BackPage}) ClearPage(0, page);
    ClearPage(7, SparePage);  // a colour the scene never writes there
    // The value the scene draws at its start, so that frame numbers map to t.
    Reseed(Seed);
    t0 = -250 - RandomBelow(25);
    Reseed(Seed);
    start = ShowNow();
  }

  // Runs the scene with a key pressed so that the frame with this t is the first to see it.
  void Play(std::optional<int> keyAt) {
    if (keyAt) SetKeyScript({start + (*keyAt - t0 - 1) * RefreshPeriod});
    const std::int64_t before = RefreshCount();
    PlayTitleScene();
    frames = RefreshCount() - before;  // one refresh a frame
  }

  int t0 = 0;  // t before the first frame
  ShowTime start = 0;
  std::int64_t frames = 0;
};

// Without a key the walker's second walk ends the scene behind the bar, at x = 8; a key ends it
// in the first frame past 250 that sees it (-274: pressed before the first frame).
TEST_F(TitleScene, EndsOnAKeyOnlyPastFrame250AndLeavesItWaiting) {
  const struct {
    std::optional<int> keyAt;
    int lastT;
  } cases[] = {{std::nullopt, 333}, {-274, 251}, {250, 251}, {251, 251}, {270, 270}, {320, 320}};
  for (const auto& c : cases) {
    SetUp();
    const int keyAt = c.keyAt ? *c.keyAt : 0;
    Play(c.keyAt ? std::optional<int>(std::max(keyAt, t0 + 1)) : std::nullopt);
    EXPECT_EQ(t0 + frames, c.lastT) << "key at " << keyAt;
    EXPECT_EQ(Walker.x, WalkerXAfter(c.lastT)) << "key at " << keyAt;
    EXPECT_EQ(Walker.y, 160);
    EXPECT_EQ(KeyWaiting(), c.keyAt.has_value()) << "key at " << keyAt;
  }
}

// What each page holds at the end: flames alone, flames with bar and logo, and that with the
// texts at rest and the walker where it shows.
TEST_F(TitleScene, LeavesFlamesBackgroundAndFullFrame) {
  for (const std::optional<int> keyAt : {std::optional<int>(), std::optional<int>(270)}) {
    SetUp();
    const std::vector<std::uint8_t> palette = PaletteSnapshot();
    Play(keyAt);

    for (int p = 0; p < PageBytes; ++p) {
      ASSERT_GE(WorkPage[p], 10) << p;
      ASSERT_LE(WorkPage[p], 63) << p;
    }
    std::vector<std::uint8_t> background = Snapshot(WorkPage);
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        std::uint8_t v = WorkPage[320 * y + x];
        if (x <= 41) v = BarColour(x);
        if (IsLogoPixel(x, y)) v = WorkPage[320 * y + x] - Logo[(195 - y) + LogoWidth * (x - 6)];
        background[320 * y + x] = v;
      }
    }
    EXPECT_EQ(Snapshot(SparePage), background);

    std::vector<std::uint8_t> full = background;
    for (const TitleText& text : Texts)
      DrawText(text.text, text.x, text.restY, TitleStyle, full.data());
    // Drawn before its last move; every frame alike.
    const std::int16_t drawnAt = Walker.x == 320 ? 4 : Walker.x + 4;
    DrawWalker(drawnAt, 160, Orientation::Mirrored, 41, 320, full.data());
    EXPECT_EQ(Snapshot(BackPage), full);
    EXPECT_EQ(Snapshot(DisplayPage), full);

    std::vector<std::uint8_t> expectedPalette = palette;
    const int walkerColours[][4] = {
        {99, 0, 0, 0}, {100, 32, 16, 0}, {102, 8, 8, 48}, {103, 54, 54, 48}, {104, 63, 48, 40}};
    for (const auto& c : walkerColours) {
      for (int k = 0; k < 3; ++k)
        expectedPalette[3 * c[0] + k] = static_cast<std::uint8_t>(c[k + 1]);
    }
    EXPECT_EQ(PaletteSnapshot(), expectedPalette);
  }
}

// Until t = -150 the screen keeps colour 48 with only the logo on it; SparePage is written only
// from t = 300 on when no key is pressed.
TEST_F(TitleScene, ShowsOnlyTheLogoUntilTheFlamesAreUp) {
  struct Seen {
    bool onlyLogo;
    std::uint8_t corner;
    std::uint8_t spare;
  };
  std::vector<Seen> seen;
  Refreshes().onRefresh = [&seen](const Screen& screen) {
    bool onlyLogo = true;
    for (int y = 0; y < ScreenHeight && onlyLogo; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (!IsLogoPixel(x, y) && screen.pixels[320 * y + x] != 48) onlyLogo = false;
      }
    }
    seen.push_back({onlyLogo, screen.pixels[0], SparePage[0]});
  };
  Play(std::nullopt);
  Refreshes().onRefresh = nullptr;

  // The refresh in frame m shows what frame m - 1 left: m - 1 = -150 - t0 is the last overlay.
  const int lastOverlay = -150 - t0 + 1;
  ASSERT_EQ(static_cast<std::int64_t>(seen.size()), frames);
  for (int m = 1; m <= frames; ++m) {
    EXPECT_EQ(seen[m - 1].onlyLogo, m <= lastOverlay) << "refresh " << m;
    if (m > lastOverlay) {
      EXPECT_EQ(seen[m - 1].corner, 32) << "refresh " << m;
    }
    EXPECT_EQ(seen[m - 1].spare, t0 + m < 300 ? 7 : 32) << "refresh " << m;
  }
}

// The flames as a plain model of the linear page: the scroll moves 62,720 bytes down from
// offset 960 + s, the pass reads across row ends, and the random draws come in the scene's
// order (the start value, per pixel the fraction before the colour step, then the walker's
// step from t = 176 on).
TEST_F(TitleScene, FlamesFollowTheLinearPageModel) {
  Play(std::nullopt);

  Reseed(Seed);
  std::vector<int> page(PageBytes, 44);
  for (int t = -250 - RandomBelow(25) + 1; t <= 333; ++t) {
    const int s = static_cast<int>(std::trunc(std::sin(t / 50.0) * 25));
    for (int p = 0; p < 62720; ++p) page[p] = page[p + 960 + s];
    for (int y = 196; y <= 199; ++y) {
      for (int x = 0; x <= 319; ++x) {
        const double n = RandomFraction() / 2;
        const int above = 320 * (y - 1) + x;
        const int sum = page[above + s] + page[above + 1] + page[above] + page[above - 1];
        int v = static_cast<int>(std::trunc(sum / 4.0 + n)) - 2;
        if (v < 10) v = 58;
        if (v > 58) v = 10;
        page[320 * y + x] = (v + RandomBelow(6)) & 255;
      }
    }
    if (t > 175) RandomBelow(2);
  }
  for (int p = 0; p < PageBytes; ++p) ASSERT_EQ(WorkPage[p], page[p]) << "byte " << p;
}

}  // namespace
