// The text renderer: the character map, the pen's advances, clipping and the three modes, drawn
// with hand-made glyphs so that every pixel written can be accounted for.
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/host.h"
#include "tests/headless.h"

namespace {

const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

const TextStyle AddStyle = {{0, 0, 0, 0, 0}};

// Every glyph set to one pattern; the page cleared to one colour. The font comes back after.
class TextTest : public testing::Test {
 protected:
  void TearDown() override { UnpackFont(); }

  static void SetGlyphs(std::uint8_t (*value)(int column, int row)) {
    for (int g = 1; g <= GlyphCount; ++g) {
      for (int c = 0; c < GlyphColumns; ++c) {
        for (int r = 0; r < GlyphRows; ++r) GlyphSet[g][r + GlyphRows * c] = value(c, r);
      }
    }
  }
  // A glyph of a single pixel, value 1 at column 0, row 0: the add mode marks where it lands.
  static void MarkerGlyphs() {
    SetGlyphs([](int c, int r) -> std::uint8_t { return c == 0 && r == 0 ? 1 : 0; });
  }
  static void SolidGlyphs() {
    SetGlyphs([](int, int) -> std::uint8_t { return 1; });
  }
  // The columns of row y whose colour is no longer `colour`.
  static std::vector<int> ChangedColumns(int y, int colour) {
    std::vector<int> columns;
    for (int x = 0; x < ScreenWidth; ++x) {
      if (GetPixel(x, y, WorkPage) != colour) columns.push_back(x);
    }
    return columns;
  }
};

TEST(GlyphIndex, MapsTheFontsCharacters) {
  const std::vector<std::pair<char, int>> cases = {
      {'a', 1},  {'z', 26}, {'A', 27}, {'Z', 52}, {'0', 53}, {'9', 62}, {'.', 63},
      {',', 64}, {':', 65}, {';', 66}, {'?', 67}, {'!', 68}, {' ', 0},  {'#', 0}};
  for (const auto& [character, glyph] : cases) EXPECT_EQ(GlyphIndex(character), glyph) << character;
}

struct PenCase {
  const char* text;
  std::vector<int> glyphs;  // the x of each glyph drawn, for text drawn at x = 100
};

TEST_F(TextTest, PenAdvances) {
  // A trailing "a" shows where the pen stands after the text.
  const std::vector<PenCase> cases = {
      {"a", {100}},
      {"anda", {100, 110, 120, 130}},
      {"Mwa", {100, 118, 133}},
      {"A1a", {100, 113, 123}},
      {"iia", {102, 110, 116}},
      {" a", {110}},
      {"#a", {110}},
      {"WmMa", {100, 118, 133, 151}},
  };
  MarkerGlyphs();
  for (const PenCase& c : cases) {
    ClearPage(10, WorkPage);
    DrawText(c.text, 100, 50, AddStyle, WorkPage);
    EXPECT_EQ(ChangedColumns(50, 10), c.glyphs) << c.text;
    for (int y = 0; y < ScreenHeight; ++y) {
      if (y != 50) {
        ASSERT_TRUE(ChangedColumns(y, 10).empty()) << c.text << ", row " << y;
      }
    }
  }
}

// Text without a glyph to draw, empty or spaces alone, touches no pixel even with solid glyphs.
TEST_F(TextTest, TextWithoutGlyphsDrawsNothing) {
  SolidGlyphs();
  for (const char* text : {"", " ", "   "}) {
    ClearPage(10, WorkPage);
    DrawText(text, 100, 50, TitleStyle, WorkPage);
    for (int y = 0; y < ScreenHeight; ++y) {
      ASSERT_TRUE(ChangedColumns(y, 10).empty()) << "'" << text << "', row " << y;
    }
  }
}

struct ClipCase {
  const char* what;
  int x, y;
  int firstColumn, lastColumn;  // -1: nothing drawn
  int firstRow, lastRow;
};

TEST_F(TextTest, ClipsAtAllFourEdges) {
  const std::vector<ClipCase> cases = {
      {"inside", 100, 50, 100, 115, 50, 76},
      {"left", -5, 50, 0, 10, 50, 76},
      {"wholly left", -16, 50, -1, -1, 0, 0},
      {"right, no wrap to the next row", 310, 50, 310, 319, 50, 76},
      {"top", 100, -10, 100, 115, 0, 16},
      {"bottom", 100, 190, 100, 115, 190, 199},
      {"y 200", 100, 200, -1, -1, 0, 0},
      {"y -27", 100, -27, -1, -1, 0, 0},
      {"y -26", 100, -26, 100, 115, 0, 0},
      {"y 216, as the title texts enter", 100, 216, -1, -1, 0, 0},
  };
  SolidGlyphs();
  for (const ClipCase& c : cases) {
    ClearPage(10, WorkPage);
    DrawText("a", static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), TitleStyle,
             WorkPage);
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const bool inside = c.firstColumn >= 0 && x >= c.firstColumn && x <= c.lastColumn &&
                            y >= c.firstRow && y <= c.lastRow;
        ASSERT_EQ(GetPixel(x, y, WorkPage), inside ? 6 : 10) << c.what << " at " << x << ", " << y;
      }
    }
  }
}

struct ModeCase {
  const char* what;
  TextStyle style;
  std::uint8_t value;   // the glyph value under the pixel
  std::uint8_t before;  // the page colour
  std::uint8_t after;
};

TEST_F(TextTest, ModesColourThePixel) {
  const std::vector<ModeCase> cases = {
      {"subtract, outline over 3 wraps", TitleStyle, 1, 3, 255},
      {"subtract, shade 5", TitleStyle, 5, 100, 80},
      {"add, 5 over 250 wraps", AddStyle, 5, 250, 4},
      {"add, outline", AddStyle, 1, 20, 22},
      {"colour, outline is the mode byte", CreditsStyle, 1, 7, 80},
      {"colour, value 2", CreditsStyle, 2, 7, 84},
      {"colour, value 3", CreditsStyle, 3, 7, 88},
      {"colour, value 4", CreditsStyle, 4, 7, 92},
      {"colour, value 5", CreditsStyle, 5, 7, 96},
      {"colour, value 6 has no colour", CreditsStyle, 6, 7, 7},
      {"subtract, background", TitleStyle, 0, 7, 7},
      {"add, background", AddStyle, 0, 7, 7},
      {"colour, background", CreditsStyle, 0, 7, 7},
  };
  for (const ModeCase& c : cases) {
    for (int g = 1; g <= GlyphCount; ++g) {
      for (int n = 0; n < GlyphBytes; ++n) GlyphSet[g][n] = c.value;
    }
    ClearPage(c.before, WorkPage);
    DrawText("x", 100, 50, c.style, WorkPage);
    EXPECT_EQ(GetPixel(107, 60, WorkPage), c.after) << c.what;
    EXPECT_EQ(GetPixel(99, 60, WorkPage), c.before) << c.what << ": outside the cell";
  }
}

TEST_F(TextTest, OverlappingGlyphsApplyInTurn) {
  // Glyphs of 16 columns at an advance of 10: columns 10..15 of one lie under the next.
  SolidGlyphs();
  ClearPage(100, WorkPage);
  DrawText("ab", 100, 50, TitleStyle, WorkPage);
  EXPECT_EQ(GetPixel(109, 50, WorkPage), 96);
  EXPECT_EQ(GetPixel(110, 50, WorkPage), 92) << "subtracted twice";
  EXPECT_EQ(GetPixel(116, 50, WorkPage), 96);
}

}  // namespace
