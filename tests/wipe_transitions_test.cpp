// The wipe transitions: what each fold step writes, and the whole scene as the refreshes show it.
#include "scenes/wipe_transitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "scenes/scenes.h"
#include "tests/scene_fixture.h"

namespace {

// A busy image without black, so that every mirrored pixel shows where it came from.
std::uint8_t Painted(int x, int y) {
  return 1 + ((x * 37) ^ (y * 91) ^ (x * y)) % 255;
}
// The same with about a quarter of the pixels black.
std::uint8_t PaintedWithBlack(int x, int y) {
  return (x * 3 + y * 5) % 4 == 0 ? 0 : Painted(x, y);
}

void Paint(Page page, std::uint8_t (*colour)(int, int)) {
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) page[320 * y + x] = colour(x, y);
  }
}

struct Point {
  int x, y;
};

// What one step of a fold does to a screen pixel: cleared, or written from the first of its
// sources whose pixel counts (the later write of the step order comes first), or left alone.
struct Effect {
  bool cleared = false;
  std::vector<Point> sources;
};

struct FoldCase {
  const char* name;
  std::function<void(std::int16_t)> step;
  int lastStep;
  bool copiesBlack;
  std::function<Effect(int x, int y, int s)> effect;
};

// Corner coordinates of folds 1..4: (u, v) lies u columns and v rows inward from the corner.
Effect CornerEffect(bool fromRight, bool fromBottom, int x, int y, int s) {
  const int u = fromRight ? 319 - x : x;
  const int v = fromBottom ? 199 - y : y;
  Effect effect;
  if (u + v <= s - 1) {
    effect.cleared = true;
  } else if (u <= s && v <= s && u + v >= s + 1) {
    // Mirrored across u + v = s: the snapshot's (s - v, s - u) lands here.
    const int su = s - v, sv = s - u;
    effect.sources.push_back({fromRight ? 319 - su : su, fromBottom ? 199 - sv : sv});
  }
  return effect;
}

Effect TopAndBottomEffect(int x, int y, int s) {
  Effect effect;
  if (y <= s || y >= 199 - s) {
    effect.cleared = true;
    return effect;
  }
  const bool top = y >= s + 1 && y <= 2 * s;             // rows 0..s mirrored about row s
  const bool bottom = y >= 199 - 2 * s && y <= 198 - s;  // rows 199-s..199 about row 199-s
  const Point fromTop{x, 2 * s - y}, fromBottom{x, 398 - 2 * s - y};
  if (y <= 99) {
    if (top) effect.sources.push_back(fromTop);
    if (bottom) effect.sources.push_back(fromBottom);
  } else {
    if (bottom) effect.sources.push_back(fromBottom);
    if (top) effect.sources.push_back(fromTop);
  }
  return effect;
}

Effect LeftAndRightEffect(int x, int y, int s) {
  Effect effect;
  if (y < 50 || y > 149) return effect;
  if (x <= s || x >= 319 - s) {
    effect.cleared = true;
    return effect;
  }
  const bool left = x >= s + 1 && x <= 2 * s;
  const bool right = x >= 319 - 2 * s && x <= 318 - s;
  const Point fromLeft{2 * s - x, y}, fromRight{638 - 2 * s - x, y};
  if (x <= 159) {
    if (left) effect.sources.push_back(fromLeft);
    if (right) effect.sources.push_back(fromRight);
  } else {
    if (right) effect.sources.push_back(fromRight);
    if (left) effect.sources.push_back(fromLeft);
  }
  return effect;
}

const std::vector<FoldCase>& Folds() {
  static const std::vector<FoldCase> folds = {
      {"fold 1, top left", [](std::int16_t s) { FoldCorner(1, s); }, 28, true,
       [](int x, int y, int s) { return CornerEffect(false, false, x, y, s); }},
      {"fold 2, bottom right", [](std::int16_t s) { FoldCorner(2, s); }, 28, true,
       [](int x, int y, int s) { return CornerEffect(true, true, x, y, s); }},
      {"fold 3, top right", [](std::int16_t s) { FoldCorner(3, s); }, 28, false,
       [](int x, int y, int s) { return CornerEffect(true, false, x, y, s); }},
      {"fold 4, bottom left", [](std::int16_t s) { FoldCorner(4, s); }, 28, false,
       [](int x, int y, int s) { return CornerEffect(false, true, x, y, s); }},
      {"fold 5, top and bottom", FoldTopAndBottom, 16, false, TopAndBottomEffect},
      {"fold 6, left and right", FoldLeftAndRight, 24, false, LeftAndRightEffect},
  };
  return folds;
}

constexpr std::uint8_t Untouched = 7;

// Every step of every fold, on a snapshot without black and on one with black pixels, from a
// WorkPage holding only the marker: each pixel of the page must end as the fold's geometry says.
// This covers the first frames, the black-pixel rule, both overlaps and that nothing is written
// outside the fold's own area (a wrapped row would show as a changed marker).
TEST(FoldStep, WritesExactlyItsAreaOnEveryStep) {
  StartShow();
  for (auto colour : {Painted, PaintedWithBlack}) {
    Paint(BackPage, colour);
    for (const FoldCase& fold : Folds()) {
      for (int t = 1; t <= fold.lastStep; ++t) {
        const int s = 4 * t;
        ClearPage(Untouched, WorkPage);
        fold.step(static_cast<std::int16_t>(s));
        int wrong = 0;
        for (int y = 0; y < ScreenHeight && wrong < 3; ++y) {
          for (int x = 0; x < ScreenWidth && wrong < 3; ++x) {
            const Effect effect = fold.effect(x, y, s);
            int expected = effect.cleared ? 0 : Untouched;
            if (!effect.cleared) {
              for (const Point& p : effect.sources) {
                const std::uint8_t c = BackPage[320 * p.y + p.x];
                if (c != 0 || fold.copiesBlack) {
                  expected = c;
                  break;
                }
              }
            }
            if (WorkPage[320 * y + x] != expected) {
              ++wrong;
              ADD_FAILURE() << fold.name << (colour == Painted ? "" : ", with black")
                            << ", s = " << s << ": pixel (" << x << ", " << y << ") is "
                            << int(WorkPage[320 * y + x]) << ", not " << expected;
            }
          }
        }
      }
    }
  }
}

// The first step of each fold, counted as a viewer sees it.
TEST(FoldStep, FirstStepClearsTenPointsFiveRowsOrFiveColumns) {
  StartShow();
  Paint(BackPage, Painted);
  struct Case {
    int fold;
    int cleared;  // black pixels after s = 4
  };
  const Case cases[] = {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 5 * 320 * 2}, {5, 5 * 100 * 2}};
  for (const Case& c : cases) {
    ClearPage(Untouched, WorkPage);
    Folds()[c.fold].step(4);
    int black = 0;
    for (int k = 0; k < PageBytes; ++k) black += WorkPage[k] == 0;
    EXPECT_EQ(black, c.cleared) << Folds()[c.fold].name;
  }
  // Fold 5: rows 0..4 and 195..199 entirely; fold 6: columns 0..4 and 315..319 of rows 50..149.
  ClearPage(Untouched, WorkPage);
  FoldTopAndBottom(4);
  for (int x = 0; x < ScreenWidth; ++x) {
    for (int y : {0, 4, 195, 199}) EXPECT_EQ(GetPixel(x, y, WorkPage), 0);
    EXPECT_NE(GetPixel(x, 5, WorkPage), 0);
    EXPECT_NE(GetPixel(x, 194, WorkPage), 0);
  }
  ClearPage(Untouched, WorkPage);
  FoldLeftAndRight(4);
  for (int y = 50; y <= 149; ++y) {
    for (int x : {0, 4, 315, 319}) EXPECT_EQ(GetPixel(x, y, WorkPage), 0);
  }
  EXPECT_EQ(GetPixel(0, 49, WorkPage), Untouched);
  EXPECT_EQ(GetPixel(0, 150, WorkPage), Untouched);
}

// The whole scene from a painted entry screen, every refresh recorded.
class WipeTransitionsScene : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RefreshRecorder& recorder = StartShow();
    Paint(WorkPage, Painted);
    std::memcpy(DisplayPage, WorkPage, PageBytes);
    ClearPage(33, BackPage);  // the snapshot's old contents are not used
    ClearPage(66, SparePage);
    before_ = PaletteSnapshot();
    entry_ = Snapshot(DisplayPage);
    FlushKeys();
    PressKey(32);
    WaitRetrace();  // nothing flipped is left unshown
    recorder.Record({.backPages = true});
    PlayWipeTransitions();
    WaitRetrace();  // shows the last frame
    recorder.Stop();
    screens_ = std::move(recorder.screens);
    backs_ = std::move(recorder.backs);
  }

  // The screen before refresh n (1-based) is refresh n - 1, or the entry screen.
  static const Image& Shown(int n) { return n == 0 ? entry_ : screens_[n - 1]; }

  static inline Image entry_;
  static inline std::vector<Image> screens_;
  static inline std::vector<Image> backs_;
  static inline Palette before_;
};

// The host shows every flip with one refresh: 152 refreshes are 152 frames, and a retrace wait
// in the scene would add one more.
TEST_F(WipeTransitionsScene, Shows152Frames) {
  ASSERT_EQ(screens_.size(), 152u);
  EXPECT_TRUE(Shown(1) != entry_);
  EXPECT_TRUE(Shown(152) == Snapshot(DisplayPage));
}

// While refresh n is shown the next frame is being built, so BackPage then holds the snapshot
// of the fold that frame belongs to; the last refresh comes after the final snapshot.
TEST_F(WipeTransitionsScene, TakesTheSnapshotsBeforeFolds135And6AndAfter6) {
  ASSERT_EQ(backs_.size(), 152u);
  struct Span {
    int first, last;  // refreshes
    int taken;        // the refresh whose screen the snapshot holds; 0: the entry screen
  };
  const Span spans[] = {
      {1, 55, 0}, {56, 111, 56}, {112, 127, 112}, {128, 151, 128}, {152, 152, 152}};
  for (const Span& span : spans) {
    for (int n = span.first; n <= span.last; ++n) {
      EXPECT_TRUE(backs_[n - 1] == Shown(span.taken)) << "refresh " << n;
    }
  }
}

// The first frame of each fold adds only its s = 4 step to the frame before it: WorkPage is never
// reloaded from the snapshot.
TEST_F(WipeTransitionsScene, FirstFrameOfEachFoldChangesOnlyItsFirstStep) {
  struct Case {
    int fold;
    int refresh;
  };
  const Case cases[] = {{0, 1}, {1, 29}, {2, 57}, {3, 85}, {4, 113}, {5, 129}};
  for (const Case& c : cases) {
    const FoldCase& fold = Folds()[c.fold];
    const Image& before = Shown(c.refresh - 1);
    const Image& after = Shown(c.refresh);
    const Image& snapshot = backs_[c.refresh - 1];
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const Effect effect = fold.effect(x, y, 4);
        const int k = 320 * y + x;
        int expected = effect.cleared ? 0 : before[k];
        for (const Point& p : effect.sources) {
          if (effect.cleared) break;
          const std::uint8_t source = snapshot[320 * p.y + p.x];
          if (source != 0 || fold.copiesBlack) {
            expected = source;
            break;
          }
        }
        EXPECT_EQ(after[k], expected) << fold.name << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(WipeTransitionsScene, LeavesTheResultOnThreePagesAndTheRestAlone) {
  EXPECT_TRUE(Snapshot(WorkPage) == Shown(152));
  EXPECT_TRUE(Snapshot(BackPage) == Shown(152));
  for (int k = 0; k < PageBytes; ++k) ASSERT_EQ(SparePage[k], 66);
  EXPECT_EQ(PaletteSnapshot(), before_);
  EXPECT_TRUE(KeyWaiting());
  // Six folds leave the image mostly black.
  int black = 0;
  for (std::uint8_t c : Shown(152)) black += c == 0;
  EXPECT_GT(black, PageBytes / 2);
}

}  // namespace
