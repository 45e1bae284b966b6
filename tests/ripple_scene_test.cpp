// The ripple scene: its two shift rules, how long it runs with and without a key, what its frames
// show and what it leaves behind, and the heap it needs.
#include "scenes/ripple_scene.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "scenes/scenes.h"
#include "tests/scene_fixture.h"

namespace {

TEST(ExtendedSine, ReadsTheTwoTablesAsOneSequence) {
  StartShow();
  for (int k = 0; k <= 255; ++k) EXPECT_EQ(ExtendedSine(k), SinTable[k]) << k;
  EXPECT_EQ(ExtendedSine(256), NegCosTable[0]);
  EXPECT_EQ(ExtendedSine(300), NegCosTable[44]);
  EXPECT_NE(ExtendedSine(300), SinTable[44]);
  EXPECT_EQ(ExtendedSine(435), NegCosTable[179]);
}

// Every table the scene can build: truncation toward zero keeps the most negative entries at
// -10, where rounding down would give -11 (as (-1024) div 98 is -10).
TEST(RippleShift, EveryEntryOfEveryTableLiesWithinMinusTenToSeven) {
  StartShow();
  int lowest = 0, highest = 0;
  for (std::int16_t offset = 1; offset <= 180; ++offset) {
    for (std::int16_t c = 98; c <= 263; ++c) {
      for (int j = 0; j <= 255; ++j) {
        const int s = RippleShift(c, static_cast<std::uint8_t>(j), offset);
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
      }
    }
  }
  EXPECT_EQ(lowest, -10);
  EXPECT_EQ(highest, 7);
}

// At phase 0 with offset 140 both sums are negative: SinTable[140] = -37.
TEST(RippleShift, DividesTowardZero) {
  StartShow();
  ASSERT_EQ(SinTable[140], -37);
  EXPECT_EQ(RippleShift(98, 0, 140), -6);   // (-37 - 128)·4 = -660, div 98
  EXPECT_EQ(RippleShift(263, 0, 140), -2);  // -660 div 263
  EXPECT_EQ(RowShift(16, 0, 140), -13);     // (-37 + 0)·6 = -222, div 16
  EXPECT_EQ(RowShift(154, 0, 140), -1);     // -222 div 154
}

TEST(RowShift, StaysWithinNinetySixColumns) {
  StartShow();
  for (std::int16_t offset = 1; offset <= 180; ++offset) {
    for (int phase = 0; phase <= 255; ++phase) {
      for (std::int16_t y = 16; y <= 154; ++y) {
        const int d = RowShift(y, static_cast<std::uint8_t>(phase), offset);
        ASSERT_LE(std::abs(d), 96) << y << " " << phase << " " << offset;
      }
    }
  }
}

// The entry state as the colour fade-in leaves it: the picture in the area over the frozen title
// frame with a name below it; SparePage the title background without texts.
class RippleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = &StartShow();
    background_ = Image(PageBytes);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) background_[320 * y + x] = (x / 8 + y / 8) % 2 ? 30 : 50;
    }
    entry_ = background_;
    for (int y = 15; y <= 154; ++y) {
      for (int x = 97; x <= 264; ++x) {
        const bool border = x == 97 || x == 264 || y == 15 || y == 154;
        entry_[320 * y + x] = border ? 147 : 110 + (x * 7 + y * 3) % 140;
      }
    }
    for (int x = 110; x < 230; ++x) entry_[320 * 170 + x] = 7;  // the second featured name
    Fill(SparePage, background_);
    Fill(WorkPage, entry_);
    Fill(DisplayPage, entry_);
    SetColor(99, 0, 0, 0);
    SetColor(104, 63, 48, 40);
    SettleScreen();
    start_ = RefreshCount();
    recorder_->Record();
  }

  void TearDown() override { SetKeyScript({}); }

  RefreshRecorder* recorder_ = nullptr;
  Image background_, entry_;
  std::int64_t start_ = 0;
};

TEST_F(RippleScene, WithoutAKeyShowsTwoHundredFiftyFramesAndComputesOneMore) {
  Reseed(7);
  const std::size_t heapBefore = HeapBytesInUse();
  PlayRippleScene();

  // One retrace a frame: refresh 1 still shows the entry, refresh k + 1 frame k.
  const auto& frames = recorder_->screens;
  ASSERT_EQ(frames.size(), 251u);
  EXPECT_TRUE(SameImage(frames[0], entry_));
  for (std::size_t k = 1; k < frames.size(); ++k)
    EXPECT_FALSE(SameImage(frames[k], frames[k - 1])) << k;
  EXPECT_TRUE(SameImage(Snapshot(DisplayPage), frames[250]));
  EXPECT_FALSE(SameImage(Snapshot(WorkPage), Snapshot(DisplayPage)));  // frame 251, not shown
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(HeapBytesInUse() - heapBefore, 166u * 512u);
}

// Replays the scene's draws (phase, then the row offset, then the column offset) and rebuilds its
// first two frames, the second from the first as it was shown: the area framed in colour 40 (its
// bottom edge over the area's last row), around it the background alone, the name below gone.
TEST_F(RippleScene, EachFrameIsComputedFromTheOneOnTheScreen) {
  Reseed(12);
  SetKeyScript({DuringFrame(start_, 3)});
  PlayRippleScene();
  const auto& frames = recorder_->screens;
  ASSERT_EQ(frames.size(), 3u);

  Reseed(12);
  const auto phase = static_cast<std::uint8_t>(RandomBelow(100));
  const auto rowOffset = static_cast<std::int16_t>(RandomBelow(180) + 1);
  const auto columnOffset = static_cast<std::int16_t>(RandomBelow(180) + 1);
  const auto frameFrom = [&](const Image& shown, std::uint8_t p) {
    Image frame = background_;
    for (int y = 16; y <= 154; ++y) {
      const int d = RowShift(y, p, rowOffset);
      for (int x = 98; x <= 263; ++x) {
        const int s = RippleShift(x, p, columnOffset);
        // Linear offsets: a column past 319 is read from the next row.
        const int a = shown[320 * (y + s + 1) + x + d];
        const int b = shown[320 * (y + s) + x + d - 1];
        frame[320 * y + x] = static_cast<std::uint8_t>((a + b) / 2);
      }
    }
    for (int x = 97; x <= 264; ++x) frame[320 * 15 + x] = frame[320 * 154 + x] = 40;
    for (int y = 15; y <= 154; ++y) frame[320 * y + 97] = frame[320 * y + 264] = 40;
    return frame;
  };
  EXPECT_TRUE(SameImage(frames[1], frameFrom(entry_, static_cast<std::uint8_t>(phase + 2))));
  EXPECT_TRUE(SameImage(frames[2], frameFrom(frames[1], static_cast<std::uint8_t>(phase + 4))));
}

TEST_F(RippleScene, TheRampReplacesTheWalkerColours) {
  Reseed(9);
  SetKeyScript({DuringFrame(start_, 2)});
  PlayRippleScene();
  std::uint8_t r, g, b;
  for (int i = 95; i <= 104; ++i) {
    GetColor(i, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 63) << i;
  }
}

// A key from before the scene is discarded; one pressed during frame 40 ends the scene with
// frame 39 on the screen, and the flush at the end takes it.
TEST_F(RippleScene, OnlyAKeyPressedDuringTheSceneEndsIt) {
  Reseed(10);
  PressKey(32);
  SetKeyScript({DuringFrame(start_, 40)});
  PlayRippleScene();

  const auto& frames = recorder_->screens;
  ASSERT_EQ(frames.size(), 40u);
  EXPECT_FALSE(SameImage(frames[39], frames[38]));
  EXPECT_TRUE(SameImage(Snapshot(DisplayPage), frames[39]));
  EXPECT_FALSE(SameImage(Snapshot(WorkPage), Snapshot(DisplayPage)));
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(RippleScene, AKeyInTheFirstFrameLeavesTheEntryOnTheScreen) {
  Reseed(11);
  SetKeyScript({DuringFrame(start_, 1)});
  PlayRippleScene();
  ASSERT_EQ(recorder_->screens.size(), 1u);
  EXPECT_TRUE(SameImage(Snapshot(DisplayPage), entry_));
  EXPECT_FALSE(KeyWaiting());
}

// Enough heap for start-up but not for all 166 ripple tables: the show stops in the ripple
// scene, naming the table it could not take, with exit code 1.
class TooLittleHeap : public ::testing::TestWithParam<const char*> {};

TEST_P(TooLittleHeap, StopsInTheRippleScene) {
  const std::string command =
      std::string(BOWALURET_BINARY) + " --headless --seed 1 --heap " + GetParam() + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(output.find("RippleTable["), std::string::npos) << output;
  EXPECT_NE(output.find("512 bytes"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(BetweenStartUpAndTheWholeShow, TooLittleHeap,
                         ::testing::Values("273408", "300000", "352000"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
