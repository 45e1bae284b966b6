// The erosion and credits scene: the growth rule for one pixel, the growth a frame, the credits
// and the walker passes over it, and how a key ends the scene.
#include "scenes/erosion_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scenes/scenes.h"
#include "tests/scene_fixture.h"

namespace {

struct Neighbour {
  int dx, dy;
  std::uint8_t colour;
};

struct RuleCase {
  const char* name;
  std::int16_t x, y;
  std::uint8_t colour;
  std::vector<Neighbour> neighbours;  // on a page of colour 10
  std::uint8_t expected;
};

class GrowthRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GrowthRule, AppliesTheFirstMatchingRow) {
  StartShow();
  const RuleCase& c = GetParam();
  Image page(PageBytes, 10);
  page[320 * c.y + c.x] = c.colour;
  for (const Neighbour& n : c.neighbours) page[320 * (c.y + n.dy) + c.x + n.dx] = n.colour;
  const Image before = page;
  ErodePixel(c.x, c.y, page.data());
  EXPECT_EQ(At(page, c.x, c.y), c.expected);
  page[320 * c.y + c.x] = before[320 * c.y + c.x];
  EXPECT_EQ(page, before) << "only the chosen pixel changes";
}

const std::vector<Neighbour> Diagonals = {{-1, -1, 64}, {1, -1, 98}, {-1, 1, 147}, {1, 1, 70}};

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthRule,
    ::testing::Values(RuleCase{"FullyGrownStays", 100, 100, 98, {}, 98},
                      RuleCase{"FullyGrownOnTheBorderStays", 0, 100, 98, {}, 98},
                      RuleCase{"NinetySevenBecomesNinetyEight", 100, 100, 97, {}, 98},
                      RuleCase{"GrowthBrightens", 100, 100, 64, {}, 65},
                      RuleCase{"GrowthOnTheBorderBrightens", 319, 5, 70, {}, 71},
                      RuleCase{"LeftBorderTurns", 0, 100, 10, {}, 64},
                      RuleCase{"RightBorderTurns", 319, 100, 200, {}, 64},
                      RuleCase{"TopBorderTurns", 150, 0, 0, {}, 64},
                      RuleCase{"BottomBorderTurns", 150, 199, 63, {}, 64},
                      RuleCase{"CornerOfColour99Turns", 0, 0, 99, {}, 64},
                      RuleCase{"BorderPointTurns", 319, 199, 147, {}, 64},
                      RuleCase{"NextToGrowthAbove", 100, 100, 10, {{0, -1, 64}}, 64},
                      RuleCase{"NextToFullGrowthBelow", 100, 100, 200, {{0, 1, 98}}, 64},
                      RuleCase{"NextToAPointLeft", 100, 100, 0, {{-1, 0, 147}}, 64},
                      RuleCase{"NextToAPointRight", 1, 198, 63, {{1, 0, 147}}, 64},
                      RuleCase{"PointNextToAPoint", 100, 100, 147, {{1, 0, 147}}, 64},
                      RuleCase{"PointNextToGrowth", 100, 100, 147, {{0, -1, 80}}, 64},
                      RuleCase{"LonePointStays", 100, 100, 147, Diagonals, 147},
                      RuleCase{"DiagonalsDoNotCount", 100, 100, 10, Diagonals, 10},
                      RuleCase{"ColoursJustOutsideTheRampDoNotSeed",
                               100,
                               100,
                               10,
                               {{0, -1, 63}, {0, 1, 99}, {-1, 0, 146}, {1, 0, 148}},
                               10},
                      RuleCase{"NinetyNineIsMaterial", 100, 100, 99, {{1, 0, 64}}, 64}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::uint64_t Seed = 31;
constexpr std::uint8_t Material = 10;
constexpr std::uint8_t WalkerBody = 103;
constexpr std::uint8_t WalkerMark = 104;  // the frame's pixel at column 0, row 0
constexpr std::uint8_t Outline = 80;      // CreditsStyle's colour for glyph value 1

// The curtain's last frame: material with the picture's colour-147 border, two scattered points
// and one pixel that is growth already. Glyphs that are blocks of shade 2 with one outline pixel
// at their top-left corner, so a text's first pixel marks where it starts; walker frames of one
// colour with a mark, so its orientation shows.
Image PrepareEntry() {
  StartShow();
  for (int g = 1; g <= GlyphCount; ++g) {
    std::fill(GlyphSet[g], GlyphSet[g] + GlyphBytes, 2);
    GlyphSet[g][0] = 1;
  }
  for (std::uint8_t* frame : SpriteFrames) {
    std::fill(frame, frame + SpriteBytes, WalkerBody);
    frame[0] = WalkerMark;
  }
  Image entry(PageBytes, Material);
  for (int x = 97; x <= 264; ++x) entry[320 * 15 + x] = entry[320 * 154 + x] = 147;
  for (int y = 15; y <= 154; ++y) entry[320 * y + 97] = entry[320 * y + 264] = 147;
  entry[320 * 100 + 30] = entry[320 * 170 + 290] = 147;
  entry[320 * 180 + 200] = 70;
  Fill(BackPage, entry);
  Fill(DisplayPage, entry);
  ClearPage(77, WorkPage);
  SettleScreen();
  return entry;
}

struct ErosionRun {
  Image entry, work, back, display;
  std::vector<Image> frames;  // frame t as shown: frames[t - 1]
  std::vector<Image> growth;  // the growth alone after frame t: growth[t - 1]
  bool keyWaiting;
};

// A run without a key, and its growth replayed from the same draws: each frame 5000 tests, x
// before y, then the walker's step, which draws in every frame, with or without a pass.
const ErosionRun& Erosion() {
  static const ErosionRun run = [] {
    ErosionRun r{};
    r.entry = PrepareEntry();
    RefreshRecorder& recorder = StartShow();
    recorder.Record();
    Reseed(Seed);
    PlayErosionScene();
    r.frames = recorder.screens;
    r.work = Snapshot(WorkPage);
    r.back = Snapshot(BackPage);
    r.display = Snapshot(DisplayPage);
    r.keyWaiting = KeyWaiting();

    Reseed(Seed);
    Image growth = r.entry;
    for (std::size_t t = 1; t <= r.frames.size(); ++t) {
      for (int k = 0; k < 5000; ++k) {
        const std::int16_t x = RandomBelow(320);
        const std::int16_t y = RandomBelow(200);
        ErodePixel(x, y, growth.data());
      }
      RandomBelow(2);
      r.growth.push_back(growth);
    }
    return r;
  }();
  return run;
}

// Where row y of frame t starts to show text over the growth: the first x that holds the
// outline colour where the growth alone does not; -1 when there is none.
int TextStart(const ErosionRun& run, int t, int y) {
  const Image& frame = run.frames[t - 1];
  const Image& growth = run.growth[t - 1];
  for (int x = 0; x < 320; ++x) {
    if (At(frame, x, y) == Outline && At(growth, x, y) != Outline) return x;
  }
  return -1;
}

bool ShowsWalker(const Image& frame) {
  return std::any_of(frame.begin(), frame.end(),
                     [](std::uint8_t c) { return c == WalkerBody || c == WalkerMark; });
}

// The texts and the walker lie over the growth and never seed it: the growth kept on BackPage
// is exactly the replayed growth, after hundreds of frames with credits and passes drawn.
TEST(ErosionScene, TheGrowthAloneIsKeptFromFrameToFrame) {
  const ErosionRun& run = Erosion();
  ASSERT_EQ(run.growth.size(), run.frames.size());
  EXPECT_TRUE(SameImage(run.frames[0], run.growth[0]));
  EXPECT_TRUE(SameImage(run.back, run.growth.back()));
  EXPECT_FALSE(SameImage(run.display, run.back));  // the credits stand over it
}

TEST(ErosionScene, WithoutAKeyEndsAfterFrame441WithNoWalker) {
  const ErosionRun& run = Erosion();
  EXPECT_EQ(run.frames.size(), 441u);
  EXPECT_TRUE(SameImage(run.display, run.frames[440]));
  EXPECT_TRUE(SameImage(run.work, run.display));
  EXPECT_FALSE(ShowsWalker(run.display));
  EXPECT_FALSE(run.keyWaiting);
}

struct TextCase {
  int t, y, x;  // -1: nothing of the text in the row
};

TEST(ErosionScene, TheCreditsSlideInAndStop) {
  const ErosionRun& run = Erosion();
  const TextCase cases[] = {
      {150, 40, -1},   {151, 40, 316},  {199, 40, 124},  {200, 40, 120},  {441, 40, 120},
      {200, 80, -1},   {276, 80, 104},  {277, 80, 110},  {441, 80, 110},  {350, 140, -1},
      {351, 140, 316}, {402, 140, 112}, {403, 140, 110}, {441, 140, 110},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TextStart(run, c.t, c.y), c.x) << "frame " << c.t << ", row " << c.y;
  }
}

struct PassCase {
  int t, x, y;
  std::uint8_t colour;
};

// Mirrored, the frame's mark shows at the pass's right edge; upside down, at its bottom left.
TEST(ErosionScene, TheWalkerLeadsEachLineInItsOrientation) {
  const ErosionRun& run = Erosion();
  const PassCase cases[] = {
      {199, 123, 40, WalkerMark},  {199, 104, 40, WalkerBody}, {199, 124, 40, Outline},
      {300, 180, 107, WalkerMark}, {300, 180, 80, WalkerBody}, {276, 103, 80, WalkerBody},
      {276, 104, 80, Outline},     {420, 39, 140, WalkerMark}, {420, 20, 140, WalkerBody},
  };
  for (const PassCase& c : cases) {
    EXPECT_EQ(At(run.frames[c.t - 1], c.x, c.y), c.colour) << c.t << ": " << c.x << "," << c.y;
  }
}

TEST(ErosionScene, EachPassIsOnTheScreenOnlyInItsFrames) {
  const ErosionRun& run = Erosion();
  const std::pair<int, bool> cases[] = {
      {145, false}, {146, true},  {229, true},  {230, false}, {250, false},
      {251, true},  {334, true},  {335, false}, {345, false}, {346, true},
      {429, true},  {430, false}, {440, false},
  };
  for (const auto& [t, shown] : cases) EXPECT_EQ(ShowsWalker(run.frames[t - 1]), shown) << t;
}

// 0: a key waiting before the scene begins; otherwise a key pressed during that frame.
struct KeyCase {
  int pressedIn;
  std::size_t lastFrame;
};

class ErosionKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ErosionKeys, AKeyEndsTheSceneFromFrame351On) {
  PrepareEntry();
  RefreshRecorder& recorder = StartShow();
  const std::int64_t start = RefreshCount();
  recorder.Record();
  if (GetParam().pressedIn == 0) {
    PressKey(32);
  } else {
    SetKeyScript({DuringFrame(start, GetParam().pressedIn)});
  }
  Reseed(Seed);
  PlayErosionScene();
  EXPECT_EQ(recorder.screens.size(), GetParam().lastFrame);
  EXPECT_TRUE(KeyWaiting()) << "the key is not taken";
  FlushKeys();
  SetKeyScript({});
}

INSTANTIATE_TEST_SUITE_P(Cases, ErosionKeys,
                         ::testing::Values(KeyCase{0, 351}, KeyCase{100, 351}, KeyCase{351, 351},
                                           KeyCase{352, 352}, KeyCase{420, 420},
                                           KeyCase{441, 441}));

}  // namespace
