// The finale: one walk-in frame and one giant frame for a given x, and the whole scene as the
// refreshes show it.
#include "scenes/finale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "tests/scene_fixture.h"

namespace {

// The background: colours 1..100, never black, so that a moved column shows where it came from;
// the sprite colours lie above it.
std::uint8_t Background(int x, int y) {
  return 1 + ((x * 37) ^ (y * 91) ^ (x * y)) % 100;
}

void PaintBackground(Page page) {
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) page[320 * y + x] = Background(x, y);
  }
}

// Frame f: colour 110 + f, or 150 + the column in the frames that tell columns apart; column 10
// and the pixels with (i + j) % 7 = 3 are transparent.
void PaintSprites(bool byColumn) {
  for (int f = 0; f < SpriteFrameCount; ++f) {
    for (int j = 0; j < SpriteHeight; ++j) {
      for (int i = 0; i < SpriteWidth; ++i) {
        const bool clear = i == 10 || (i + j) % 7 == 3;
        SpriteFrames[f][i + SpriteWidth * j] =
            clear ? SpriteTransparent : static_cast<std::uint8_t>(byColumn ? 150 + i : 110 + f);
      }
    }
  }
}

std::uint8_t Sprite(int frame, int i, int j) {
  return SpriteFrames[frame][i + SpriteWidth * j];
}

// The walk-in background after n moves of rows 0..174 one column right, each followed by the
// black strip in columns 0..4. From the painted screen a single move shows column 4 in column 5;
// in the scene the strip is there before the first move and grows to columns 0..4 + n.
Image MovedBackground(int n, bool stripFirst = true) {
  Image image(PageBytes);
  for (int y = 0; y <= 199; ++y) {
    const int moved = y <= 174 ? n : 0;
    const int edge = stripFirst ? 5 + moved : 5;
    for (int x = 0; x <= 319; ++x) image[320 * y + x] = x < edge ? 0 : Background(x - moved, y);
  }
  return image;
}

// The Walker facing right with its top-left pixel at (x, 100), in screen columns 0..319 only.
Image WithWalker(Image image, int x, int frame) {
  for (int j = 0; j < SpriteHeight; ++j) {
    for (int i = 0; i < SpriteWidth; ++i) {
      const std::uint8_t v = Sprite(frame, i, j);
      if (x + i >= 0 && x + i <= 319 && v != SpriteTransparent) image[320 * (100 + j) + x + i] = v;
    }
  }
  return image;
}

// The giant: block column i of 8 screen columns from 8i + 8x shows sprite column 19 - i, each
// sprite row 7 screen rows tall; the rest black.
Image Giant(int x, int frame) {
  Image image(PageBytes, 0);
  for (int y = 0; y <= 195; ++y) {
    for (int c = 0; c < ScreenWidth; ++c) {
      const int i = c / 8 - x;
      if (i < 0 || i > 19) continue;
      const std::uint8_t p = Sprite(frame, 19 - i, y / 7);
      if (p != SpriteTransparent) image[320 * y + c] = p;
    }
  }
  return image;
}

// One walk-in frame from a fresh background: x = 80 does not move it yet, x = 81 does; the
// background is saved before the Walker is drawn, and at x = -20 and 320 no Walker pixel shows.
TEST(WalkInFrame, MovesFromX81AndSavesTheBackgroundWithoutTheWalker) {
  StartShow();
  PaintSprites(true);
  Walker.frame = 0;
  struct Case {
    std::int16_t x;
    bool moves;
  };
  const Case cases[] = {{-20, false}, {-19, false}, {0, false},  {80, false},
                        {81, true},   {200, true},  {319, true}, {320, true}};
  for (const Case& c : cases) {
    PaintBackground(BackPage);
    ClearPage(9, WorkPage);
    ComposeWalkInFrame(c.x);
    const Image background = MovedBackground(c.moves ? 1 : 0, false);
    EXPECT_TRUE(SameImage(Snapshot(BackPage), background)) << "BackPage, x = " << c.x;
    EXPECT_TRUE(SameImage(Snapshot(WorkPage), WithWalker(background, c.x, 0)))
        << "WorkPage, x = " << c.x;
  }
  // At the two ends nothing of the Walker shows; at x = -19 only its last column, in column 0.
  for (std::int16_t x : {-20, 320}) {
    PaintBackground(BackPage);
    ComposeWalkInFrame(x);
    EXPECT_TRUE(Snapshot(WorkPage) == Snapshot(BackPage)) << "x = " << x;
  }
  PaintBackground(BackPage);
  ComposeWalkInFrame(-19);
  EXPECT_EQ(GetPixel(0, 100, WorkPage), 150 + 19);
  EXPECT_EQ(GetPixel(1, 100, WorkPage), 0);
}

// Every giant frame, with sprite columns told apart: mirrored blocks of 8 × 7, rows 196..199 and
// everything outside the blocks black, nothing wrapped past column 319.
TEST(GiantFrame, DrawsTheMirroredBlocksForEveryX) {
  StartShow();
  PaintSprites(true);
  Walker.frame = 4;
  for (int x = 40; x >= -25; --x) {
    ClearPage(9, WorkPage);
    ComposeGiantFrame(static_cast<std::int16_t>(x));
    EXPECT_TRUE(SameImage(Snapshot(WorkPage), Giant(x, 4))) << "x = " << x;
  }
  // At x = 0 the block for sprite column 0 is the rightmost: columns 152..159.
  ComposeGiantFrame(0);
  EXPECT_EQ(GetPixel(159, 0, WorkPage), 150);
  EXPECT_EQ(GetPixel(152, 0, WorkPage), 150);
  for (int c = 160; c < ScreenWidth; ++c) EXPECT_EQ(GetPixel(c, 0, WorkPage), 0);
  EXPECT_EQ(GetPixel(0, 0, WorkPage), 150 + 19);
}

// The whole scene from a painted screen, Walker.frame 30 on entry, every refresh recorded.
class FinaleScene : public testing::Test {
 protected:
  static constexpr int EntryFrame = 30;
  static constexpr int WalkInFrames = 341;
  static constexpr int PauseRefreshes = 70;  // one second holds 70 refreshes of 14.27 ms
  static constexpr int GiantFrames = 66;

  static void SetUpTestSuite() {
    RefreshRecorder& recorder = StartShow();
    PaintSprites(false);
    PaintBackground(BackPage);
    std::memcpy(WorkPage, BackPage, PageBytes);
    std::memcpy(DisplayPage, BackPage, PageBytes);
    ClearPage(66, SparePage);
    before_ = PaletteSnapshot();
    Walker = {123, 77, EntryFrame};
    FlushKeys();
    PressKey(32);
    SeedRandom();
    WaitRetrace();  // nothing flipped is left unshown
    recorder.Record();
    PlayFinale();
    WaitRetrace();  // shows the last frame
    recorder.Stop();
    screens_ = std::move(recorder.screens);
    randomAfter_ = RandomBelow(30000);
    SeedRandom();
    randomFresh_ = RandomBelow(30000);
  }

  static inline std::vector<Image> screens_;
  static inline Palette before_;
  static inline std::int16_t randomAfter_, randomFresh_;
};

// Each walk-in frame is shown once, the last one through the pause, then each giant frame once.
TEST_F(FinaleScene, Shows341WalkInFramesAPauseAnd66GiantFrames) {
  EXPECT_EQ(screens_.size(), std::size_t{WalkInFrames - 1 + PauseRefreshes + GiantFrames});
  ASSERT_GE(screens_.size(), std::size_t{WalkInFrames - 1 + PauseRefreshes + 1});
  for (int n = WalkInFrames; n < WalkInFrames - 1 + PauseRefreshes; ++n) {
    EXPECT_TRUE(screens_[n] == screens_[WalkInFrames - 1]) << "refresh " << n + 1;
  }
  EXPECT_FALSE(screens_[WalkInFrames - 1 + PauseRefreshes] == screens_[WalkInFrames - 1]);
}

// Walk-in frame k has x = -21 + k and Walker.frame 30 + k - 1 wrapping from 35 to 0; the
// background has moved once in every frame from x = 81 on.
TEST_F(FinaleScene, WalkInFramesMoveTheBackgroundFromX81AndTheWalkerEveryFrame) {
  ASSERT_GE(screens_.size(), std::size_t{WalkInFrames});
  for (int k = 1; k <= WalkInFrames; ++k) {
    const int x = -21 + k;
    const int frame = (EntryFrame + k - 1) % SpriteFrameCount;
    const Image expected = WithWalker(MovedBackground(x > 80 ? x - 80 : 0), x, frame);
    EXPECT_TRUE(SameImage(screens_[k - 1], expected)) << "x = " << x << ", frame " << frame;
  }
}

TEST_F(FinaleScene, GiantFramesCrossFromTheRightAndEndBlack) {
  const int first = WalkInFrames - 1 + PauseRefreshes;  // index of the first giant refresh
  ASSERT_EQ(screens_.size(), std::size_t(first + GiantFrames));
  for (int m = 1; m <= GiantFrames; ++m) {
    const int x = 41 - m;
    const int frame = (EntryFrame + WalkInFrames + m - 1) % SpriteFrameCount;
    EXPECT_TRUE(SameImage(screens_[first + m - 1], Giant(x, frame)))
        << "x = " << x << ", frame " << frame;
  }
  EXPECT_TRUE(SameImage(screens_.back(), Image(PageBytes, 0)));
}

TEST_F(FinaleScene, LeavesBlackPagesTheLastBackgroundAndTheRestAlone) {
  EXPECT_TRUE(SameImage(Snapshot(DisplayPage), Image(PageBytes, 0)));
  EXPECT_TRUE(SameImage(Snapshot(WorkPage), Image(PageBytes, 0)));
  EXPECT_TRUE(SameImage(Snapshot(BackPage), MovedBackground(240)));
  EXPECT_EQ(Walker.x, -25);
  EXPECT_EQ(Walker.frame, (EntryFrame + WalkInFrames + GiantFrames) % SpriteFrameCount);
  for (int k = 0; k < PageBytes; ++k) ASSERT_EQ(SparePage[k], 66);
  EXPECT_EQ(PaletteSnapshot(), before_);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(randomAfter_, randomFresh_) << "the finale drew a random number";
}

}  // namespace
