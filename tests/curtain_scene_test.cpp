// The curtain scene: the wave, the picture sliding in and settling, the walker ahead of it, and
// what it prepares for the erosion: the ramp, the scattered points, the background and the keys.
#include "scenes/curtain_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "tests/scene_fixture.h"

namespace {

struct DisplacementCase {
  std::int16_t x;
  std::int16_t d;
};

TEST(ColumnDisplacement, FollowsTheWaveAndIsFlatBelowOne) {
  // -50, -100 and -183 are where the formula itself would not give 0.
  const DisplacementCase cases[] = {
      {1, 0},    {21, 0},   {22, -1},  {40, 1}, {80, -1}, {97, 2},  {100, 4},  {200, 7},
      {240, -9}, {260, 12}, {319, 13}, {0, 0},  {-1, 0},  {-50, 0}, {-100, 0}, {-183, 0},
  };
  for (const DisplacementCase& c : cases) EXPECT_EQ(ColumnDisplacement(c.x), c.d) << c.x;
}

// The wave positions that get drawn: up to 319 while sliding, up to 260 at home, so every write
// stays within rows 0..169.
TEST(ColumnDisplacement, StaysWithinFifteenRowsAndTwelveAtHome) {
  for (std::int16_t x = -183; x <= 319; ++x) {
    EXPECT_LE(std::abs(ColumnDisplacement(x)), x <= 260 ? 12 : 15) << x;
  }
}

constexpr std::uint64_t Seed = 21;
constexpr std::uint8_t WalkerBody = 100;
constexpr std::uint8_t WalkerMark = 104;  // the frame's pixel at column 0, row 0

// frame t of the scene (t = -4..126) is shown by the scene's refresh t + 5.
struct CurtainRun {
  Image frozen, flat, work, back, spare, display;
  std::vector<Image> frames;
  std::array<std::array<std::uint8_t, 3>, 256> palette;
  WalkerRecord walker;
  std::int64_t refreshes;
  int keysWaiting;
  std::uint8_t firstKey;

  const Image& Frame(int t) const { return frames[t + 4]; }
};

const CurtainRun& Curtain() {
  static const CurtainRun run = [] {
    RefreshRecorder& recorder = StartShow();
    CurtainRun r{};
    // The last ripple frame: picture colours above; below, columns of 63 and 64 in turn, the
    // last colour of the start-up ramps beside the first of the ramp the ripple recomputed.
    r.frozen = Image(PageBytes);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) r.frozen[320 * y + x] = y < 100 ? 150 + x % 50 : 63 + x % 2;
    }
    // The picture with its colour-147 border and a wide unpainted band.
    for (int v = 0; v < PictureHeight; ++v) {
      for (int u = 0; u < PictureWidth; ++u) {
        const bool border = u == 0 || u == PictureWidth - 1 || v == 0 || v == PictureHeight - 1;
        const bool unpainted = v >= 40 && v < 100;
        Picture[u + PictureWidth * v] = border ? 147 : unpainted ? 0 : 110 + (u * 3 + v) % 140;
      }
    }
    for (std::uint8_t* frame : SpriteFrames) {
      for (int n = 0; n < SpriteBytes; ++n) frame[n] = WalkerBody;
      frame[0] = WalkerMark;
    }
    r.flat = r.frozen;
    for (int v = 0; v < PictureHeight; ++v) {
      for (int u = 0; u < PictureWidth; ++u) r.flat[320 * (15 + v) + 97 + u] = PictureAt(u, v);
    }

    Fill(DisplayPage, r.frozen);
    ClearPage(77, WorkPage);
    ClearPage(77, BackPage);
    ClearPage(77, SparePage);
    ExtendRamp();
    SetColor(101, 1, 2, 3);
    Walker = {8, 160, 5};
    SettleScreen();
    const std::int64_t start = RefreshCount();
    recorder.Record();
    PressKey(65);  // left from the ripple scene's end: the flush takes it
    SetKeyScript({TickTime(start + 131) + 500 * TimeUnitsPerMs});  // during the pause

    Reseed(Seed);
    PlayCurtainScene();

    r.frames = recorder.screens;
    r.work = Snapshot(WorkPage);
    r.back = Snapshot(BackPage);
    r.spare = Snapshot(SparePage);
    r.display = Snapshot(DisplayPage);
    for (int i = 0; i < 256; ++i) GetColor(i, r.palette[i][0], r.palette[i][1], r.palette[i][2]);
    r.walker = Walker;
    r.refreshes = RefreshCount() - start;
    r.firstKey = KeyWaiting() ? NextKey() : 255;
    for (r.keysWaiting = r.firstKey == 255 ? 0 : 1; KeyWaiting(); NextKey()) ++r.keysWaiting;
    SetKeyScript({});
    return r;
  }();
  return run;
}

bool InWalkerBox(int walkerX, int x, int y) {
  return x >= walkerX && x < walkerX + SpriteWidth && y >= 40 && y < 40 + SpriteHeight;
}

// Picture column u stands at screen column x, moved down by d rows, where the walker leaves it
// visible.
void ExpectColumn(const Image& frame, int walkerX, int x, int u, int d) {
  for (int v = 0; v < PictureHeight; ++v) {
    const int y = 15 + v + d;
    if (InWalkerBox(walkerX, x, y)) continue;
    ASSERT_EQ(At(frame, x, y), PictureAt(u, v)) << "column " << u << " at " << x << "," << y;
  }
}

TEST(CurtainScene, TheFirstFrameShowsTheFrozenImageAlone) {
  const CurtainRun& run = Curtain();
  EXPECT_TRUE(SameImage(run.Frame(-4), run.frozen));
  EXPECT_TRUE(SameImage(run.spare, run.frozen));
}

TEST(CurtainScene, ThreeColumnsEnterInFrameOne) {
  const CurtainRun& run = Curtain();
  const Image& frame = run.Frame(1);
  const int walkerX = 304 - 4;
  for (int x = 0; x < 320; ++x) {
    bool changed = false;
    for (int y = 0; y < 200; ++y) {
      if (!InWalkerBox(walkerX, x, y)) changed |= At(frame, x, y) != At(run.frozen, x, y);
    }
    EXPECT_EQ(changed, x >= 317) << x;
  }
  for (int u = 0; u < 3; ++u) ExpectColumn(frame, walkerX, 317 + u, u, ColumnDisplacement(317 + u));
}

TEST(CurtainScene, EveryColumnIsHomeInFrameFiftySixStillOnTheWave) {
  const CurtainRun& run = Curtain();
  const Image& frame = run.Frame(56);
  for (int i = 97; i <= 264; ++i)
    ExpectColumn(frame, 304 - 4 * 56, i, i - 97, ColumnDisplacement(i));
  EXPECT_FALSE(SameImage(frame, run.flat));
}

TEST(CurtainScene, SettledColumnsFollowTheFallingWavePositions) {
  const CurtainRun& run = Curtain();
  const Image& frame = run.Frame(80);
  for (int i = 97; i <= 264; ++i) {
    ExpectColumn(frame, 304 - 4 * 80, i, i - 97, ColumnDisplacement(i + 224 - 4 * 80));
  }
}

TEST(CurtainScene, ThePictureLiesFlatFromFrameOneHundredSeventeen) {
  const CurtainRun& run = Curtain();
  EXPECT_FALSE(SameImage(run.Frame(116), run.flat));
  for (int t = 117; t <= 126; ++t) EXPECT_TRUE(SameImage(run.Frame(t), run.flat)) << t;
  EXPECT_TRUE(SameImage(run.work, run.flat));
}

TEST(CurtainScene, TheWalkerIsDrawnAsStoredAndOnlyRightOfColumnFortyOne) {
  const CurtainRun& run = Curtain();
  EXPECT_EQ(At(run.Frame(1), 300, 40), WalkerMark);
  EXPECT_EQ(At(run.Frame(1), 319, 67), WalkerBody);
  // Frame 70: the walker stands at x = 24; its columns 17..19 fall on 41..43.
  const Image& frame = run.Frame(70);
  for (int y = 40; y < 68; ++y) {
    EXPECT_EQ(At(frame, 41, y), At(run.frozen, 41, y)) << y;
    EXPECT_EQ(At(frame, 42, y), WalkerBody) << y;
    EXPECT_EQ(At(frame, 43, y), WalkerBody) << y;
    EXPECT_EQ(At(frame, 44, y), At(run.frozen, 44, y)) << y;
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 97; ++x) ASSERT_EQ(At(run.Frame(71), x, y), At(run.frozen, x, y));
  }
  EXPECT_EQ(run.walker.x, -204);
  EXPECT_EQ(run.walker.y, 40);
  EXPECT_GE(run.walker.frame, 0);
  EXPECT_LE(run.walker.frame, 35);
}

TEST(CurtainScene, SetsTheWalkerColoursAndTheErosionRamp) {
  const CurtainRun& run = Curtain();
  using Colour = std::array<std::uint8_t, 3>;
  const auto& palette = run.palette;
  EXPECT_EQ(palette[64], (Colour{23, 0, 0}));
  EXPECT_EQ(palette[69], (Colour{28, 1, 1}));
  EXPECT_EQ(palette[98], (Colour{57, 6, 6}));
  EXPECT_EQ(palette[99], (Colour{0, 0, 0}));
  EXPECT_EQ(palette[100], (Colour{32, 16, 0}));
  EXPECT_EQ(palette[101], (Colour{1, 2, 3}));
  EXPECT_EQ(palette[102], (Colour{8, 8, 48}));
  EXPECT_EQ(palette[103], (Colour{54, 54, 48}));
  EXPECT_EQ(palette[104], (Colour{63, 48, 40}));
}

// Replays the draws: one a frame for the walker, then the count, then x before y for each point.
TEST(CurtainScene, ScattersPointsOnlyOverColoursBelowSixtyFour) {
  const CurtainRun& run = Curtain();
  Reseed(Seed);
  for (int frame = 0; frame < 131; ++frame) RandomBelow(2);
  const int n = RandomBelow(10) + 10;
  Image expected = run.work;
  int onUnpainted = 0, on63 = 0, on64 = 0;
  for (int k = 0; k <= n; ++k) {
    const int x = RandomBelow(320);
    const int y = RandomBelow(200);
    const std::uint8_t c = expected[320 * y + x];
    onUnpainted += c == 0;
    on63 += c == 63;
    on64 += c == 64;
    if (c < 64) expected[320 * y + x] = 147;
  }
  // The seed puts points on each kind of pixel that matters here.
  ASSERT_GT(onUnpainted, 0);
  ASSERT_GT(on63, 0);
  ASSERT_GT(on64, 0);
  EXPECT_TRUE(SameImage(run.display, expected));
  EXPECT_TRUE(SameImage(run.back, expected));
}

TEST(CurtainScene, PausesOneSecondWithThePointsOnTheScreenAndOnlyKeysFromThePauseWaiting) {
  const CurtainRun& run = Curtain();
  EXPECT_EQ(run.refreshes, 131 + 70);
  for (std::size_t k = 131; k < run.frames.size(); ++k)
    EXPECT_TRUE(SameImage(run.frames[k], run.display)) << k;
  EXPECT_EQ(run.keysWaiting, 1);
  EXPECT_EQ(run.firstKey, 32);
}

}  // namespace
