// The art at start-up: the four decoders on small hand-made streams, and the committed art.
#include "assets/art.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/host.h"
#include "tests/headless.h"
#include "tests/program.h"

namespace {

using Stream = std::vector<std::uint8_t>;

// Feeds short byte streams to the font, picture, logo and sprite decoders and checks single cells
// of the global buffers they fill, then checks the streams compiled into the program. Two
// encodings are involved: font and picture bytes either skip cells or write one, while logo and
// sprite bytes come in pairs of colour and run length. The first two decoders clear their buffer
// before writing; the other two leave unset pixels alone. Because the buffers are shared by the
// whole program, tests that write their own streams use the ArtTest fixture, which restores the
// committed art afterwards. The overrun tests also compare a second buffer before and after, to
// catch writes past the end.
const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

// Glyphs are numbered from 1 and stored column by column, so a step of one cell moves down a row
// and a step of GlyphRows moves one column right. With 27 rows, column 5, row 10 is cell 10 + 27 *
// 5 = 145.
std::uint8_t GlyphCell(int glyph, int column, int row) {
  return GlyphSet[glyph][row + GlyphRows * column];
}

// Each test leaves the committed art unpacked again, whatever its streams wrote.
class ArtTest : public testing::Test {
 protected:
  // Calling the decoders without arguments unpacks the committed streams. The logo and sprite
  // decoders don't clear first, so restoring them relies on those streams covering their whole
  // buffers, which the CommittedArt tests check.
  void TearDown() override {
    UnpackFont();
    UnpackPicture();
    UnpackLogo();
    UnpackSprites();
  }
};

// --- Font -----------------------------------------------------------------------------------

struct FontCase {
  const char* what;
  Stream stream;
  int glyph, column, row;  // where the last shade lands
  std::uint8_t value;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in place
  // of its raw bytes.
  friend void PrintTo(const FontCase& c, std::ostream* os) { *os << c.what; }
};

class FontDecode : public ArtTest, public testing::WithParamInterface<FontCase> {};

TEST_P(FontDecode, LastShadeLandsWhereTheSkipsLead) {
  const FontCase& c = GetParam();
  UnpackFont(c.stream.data(), c.stream.size());
  EXPECT_EQ(GlyphCell(c.glyph, c.column, c.row), c.value);
}

// Bytes up to 250 skip that many cells; from 251 on a byte b stores b - 249 and moves on one cell.
// In {20, 251, 10, 251} the first shade lands on cell 20, the position becomes 21, and the skip
// leads to 31 = 27 + 4: column 1, row 4. A glyph has 432 cells, so 250 + 250 = 500 ends on cell 68
// of glyph 2, which is column 2, row 14. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontDecode,
    testing::Values(
        FontCase{"skip_zero_stays", {0, 0, 252}, 1, 0, 0, 3},
        FontCase{"skip_rest_of_column_lands_on_row_0", {27, 251}, 1, 1, 0, 2},
        FontCase{"skip_past_row_26_continues_next_column", {20, 251, 10, 251}, 1, 1, 4, 2},
        FontCase{"skip_across_columns", {250, 251}, 1, 9, 7, 2},
        FontCase{"skip_past_column_15_continues_next_glyph", {250, 182, 251}, 2, 0, 0, 2},
        FontCase{"skip_across_a_glyph_end_midway", {250, 250, 251}, 2, 2, 14, 2},
        FontCase{"shade_254_gives_5", {254}, 1, 0, 0, 5},
        FontCase{"shade_255_gives_6", {255}, 1, 0, 0, 6}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.what); });

TEST_F(ArtTest, FontDecodeClearsEveryGlyphFirst) {
  // Cell 200 stands for the whole glyph; the empty stream below writes nothing, so only the
  // clearing can turn the 7 back to 0.
  for (int g = 1; g <= GlyphCount; ++g) GlyphSet[g][200] = 7;
  UnpackFont(nullptr, 0);
  for (int g = 1; g <= GlyphCount; ++g) EXPECT_EQ(GlyphSet[g][200], 0) << "glyph " << g;
}

struct OutlineCase {
  const char* what;
  int column, row;
  std::uint8_t value;
  friend void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.what; }
};

// One shade in glyph 1 at column 5, row 10 (cell 145), and what becomes of the cells around it.
class FontOutline : public ArtTest, public testing::WithParamInterface<OutlineCase> {};

TEST_P(FontOutline, OneShadedCell) {
  const Stream stream = {145, 252};
  UnpackFont(stream.data(), stream.size());
  const OutlineCase& c = GetParam();
  EXPECT_EQ(GlyphCell(1, c.column, c.row), c.value);
}

// An unshaded cell becomes outline, value 1, when a shade lies directly above, below, left or
// right of it. Diagonal neighbours don't count, and outline cells don't spread the outline
// further.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontOutline,
    testing::Values(OutlineCase{"the_shade_raised", 5, 10, 3},
                    OutlineCase{"shade_below_outlines", 5, 9, 1},
                    OutlineCase{"shade_above_outlines", 5, 11, 1},
                    OutlineCase{"shade_right_outlines", 4, 10, 1},
                    OutlineCase{"shade_left_outlines", 6, 10, 1},
                    OutlineCase{"diagonal_stays_background", 4, 9, 0},
                    OutlineCase{"diagonal_below_right_stays_background", 6, 11, 0},
                    OutlineCase{"next_to_outline_only_stays_background", 3, 10, 0},
                    OutlineCase{"two_below_stays_background", 5, 12, 0}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.what); });

TEST_F(ArtTest, FontOutlineStaysInsideItsColumnAndGlyph) {
  // Glyph 1: a shade in row 26 of column 15 (cell 431), a shade in row 0 of column 3 (cell 81).
  const Stream stream = {81, 251, 250, 99, 251};
  // The first shade is written at 81 and leaves the position at 82; 82 + 250 + 99 = 431, the
  // glyph's last cell. In memory cell 80 comes just before the first shade and glyph 2 just after
  // the second, so an outline pass that looked at neighbouring bytes without regard to column and
  // glyph ends would mark both.
  UnpackFont(stream.data(), stream.size());
  EXPECT_EQ(GlyphCell(1, 15, 25), 1);
  EXPECT_EQ(GlyphCell(1, 14, 26), 1);
  EXPECT_EQ(GlyphCell(2, 0, 0), 0) << "no outline in the next glyph";
  EXPECT_EQ(GlyphCell(1, 3, 1), 1);
  EXPECT_EQ(GlyphCell(1, 2, 26), 0) << "no outline at the foot of the column before";
  EXPECT_EQ(GlyphCell(1, 2, 0), 1);
}

TEST_F(ArtTest, FontStreamRunningPastGlyph74StopsThere) {
  // Skips to the last cell of glyph 74, then three shades: only the first has a cell to write.
  Stream stream(127, 250);
  // 127 skips of 250 cover 31,750 of the 74 * 432 = 31,968 cells, so this last skip is 217. It has
  // to stay below 251, or it would be read as a shade.
  stream.push_back(static_cast<std::uint8_t>(GlyphCount * GlyphBytes - 1 - 127 * 250));
  stream.insert(stream.end(), {254, 254, 254, 0, 250, 254});
  const Stream frame(SpriteFrames[0], SpriteFrames[0] + SpriteBytes);
  UnpackFont(stream.data(), stream.size());
  EXPECT_EQ(GlyphCell(GlyphCount, 15, 26), 5);
  // A position that wrapped round to the start would leave a shade here.
  EXPECT_EQ(GlyphCell(1, 0, 0), 0);
  EXPECT_EQ(Stream(SpriteFrames[0], SpriteFrames[0] + SpriteBytes), frame);
}

// --- Picture --------------------------------------------------------------------------------

std::uint8_t PicturePixel(int x, int y) {
  return Picture[(x - PictureLeft) + PictureWidth * (y - PictureTop)];
}

TEST_F(ArtTest, PictureSkipAcrossARowEndContinuesOnTheNextRow) {
  // 104 + 59 lead to x 260; a skip of 10 leads to x 102 one row lower.
  const Stream stream = {104, 59, 10, 200};
  UnpackPicture(stream.data(), stream.size());
  EXPECT_EQ(PicturePixel(102, 16), 200);
  EXPECT_EQ(PicturePixel(101, 16), 0);
}

TEST_F(ArtTest, PictureColourAtTheLastColumnIsFollowedByTheNextRow) {
  // Bytes up to 104 skip and larger ones are colours. A row is 168 pixels wide, so 104 + 63 = 167
  // is its last column, x 264, and the colour after it starts the next row.
  const Stream stream = {104, 63, 150, 151};
  UnpackPicture(stream.data(), stream.size());
  EXPECT_EQ(PicturePixel(264, 15), 150);
  EXPECT_EQ(PicturePixel(97, 16), 151);
}

TEST_F(ArtTest, PictureIsClearedFirst) {
  for (int n = 0; n < PictureBytes; ++n) Picture[n] = 9;
  UnpackPicture(nullptr, 0);
  for (int n = 0; n < PictureBytes; ++n) ASSERT_EQ(Picture[n], 0) << "pixel " << n;
}

TEST_F(ArtTest, PictureStreamRunningPastRow139StopsThere) {
  Stream stream(PictureBytes - 1, 0);
  // Skips of one pixel each lead exactly to the last pixel. Of the bytes added next, only 180
  // still has a place to go.
  for (int n = 0; n < PictureBytes - 1; ++n) stream[n] = 1;
  stream.insert(stream.end(), {180, 181, 182, 104, 183});
  // The glyph and the logo are copied before decoding, so a write that strays into either shows up
  // as a difference.
  const Stream glyph(GlyphSet[1], GlyphSet[1] + GlyphBytes);
  const Stream logo(Logo, Logo + LogoBytes);
  UnpackPicture(stream.data(), stream.size());
  EXPECT_EQ(PicturePixel(PictureRight, PictureBottom), 180);
  EXPECT_EQ(PicturePixel(PictureRight - 1, PictureBottom), 0);
  EXPECT_EQ(Stream(GlyphSet[1], GlyphSet[1] + GlyphBytes), glyph);
  EXPECT_EQ(Stream(Logo, Logo + LogoBytes), logo);
}

// --- Logo and sprite frames -----------------------------------------------------------------

TEST_F(ArtTest, LogoRunsCrossRowEndsAndCountZeroWritesNothing) {
  // A filler that the stream below doesn't use tells untouched pixels from written ones.
  for (int n = 0; n < LogoBytes; ++n) Logo[n] = 77;
  // Pairs of colour and count. The 191 threes fill pixels 0 to 190; the three sixes then take 191,
  // the last pixel of row 0, and the first two of row 1.
  const Stream stream = {5, 0, 3, 191, 6, 0, 6, 3};
  UnpackLogo(stream.data(), stream.size());
  EXPECT_EQ(Logo[0], 3) << "count 0 does not move the position";
  EXPECT_EQ(Logo[190], 3);
  EXPECT_EQ(Logo[191], 6);
  EXPECT_EQ(Logo[0 + LogoWidth], 6);
  EXPECT_EQ(Logo[1 + LogoWidth], 6);
  EXPECT_EQ(Logo[2 + LogoWidth], 77) << "pixels the stream leaves unset keep their value";
}

TEST_F(ArtTest, LogoStreamOverrunningTheLogoStopsAtItsEnd) {
  Stream stream;
  for (int k = 0; k < 23; ++k) stream.insert(stream.end(), {9, 255});  // 5,865 pixels
  const Stream picture(Picture, Picture + PictureBytes);
  UnpackLogo(stream.data(), stream.size());
  EXPECT_EQ(Logo[LogoBytes - 1], 9);
  EXPECT_EQ(Stream(Picture, Picture + PictureBytes), picture);
}

TEST_F(ArtTest, SpriteColoursAreStoredPlus99ModuloByte) {
  // The sum is kept in one byte: 200 + 99 = 299, which is stored as 299 - 256 = 43.
  const Stream stream = {2, 1, 200, 1, 0, 1, 5, 1};
  UnpackSprites(stream.data(), stream.size());
  EXPECT_EQ(SpriteFrames[0][0], 101);
  EXPECT_EQ(SpriteFrames[0][1], 43);
  EXPECT_EQ(SpriteFrames[0][2], 99);
  EXPECT_EQ(SpriteFrames[0][3], 104);
}

TEST_F(ArtTest, SpriteRunsCrossRowAndFrameEnds) {
  for (int f = 0; f < 2; ++f) {
    for (int n = 0; n < SpriteBytes; ++n) SpriteFrames[f][n] = 7;
  }
  // A frame is 20 pixels wide and holds 560. The first two runs end at pixel 21, and the zeros,
  // 255 + 255 + 26 = 536 of them, reach 557. The last run of four therefore splits, two pixels in
  // frame 0 and two in frame 1.
  const Stream stream = {1, 18, 3, 4, 0, 255, 0, 255, 0, 26, 4, 4};
  UnpackSprites(stream.data(), stream.size());
  EXPECT_EQ(SpriteFrames[0][17], 100);
  EXPECT_EQ(SpriteFrames[0][18], 102);
  EXPECT_EQ(SpriteFrames[0][1 + SpriteWidth], 102) << "row 1, column 1";
  EXPECT_EQ(SpriteFrames[0][2 + SpriteWidth], 99);
  EXPECT_EQ(SpriteFrames[0][SpriteBytes - 1], 103) << "last pixel of frame 0";
  EXPECT_EQ(SpriteFrames[1][0], 103);
  EXPECT_EQ(SpriteFrames[1][1], 103);
  EXPECT_EQ(SpriteFrames[1][2], 7) << "pixels the stream leaves unset keep their value";
}

TEST_F(ArtTest, SpriteStreamOverrunningTheFramesStopsAtTheLast) {
  Stream stream;
  for (int k = 0; k < 80; ++k) stream.insert(stream.end(), {3, 255});  // 20,400 pixels
  const Stream glyph(GlyphSet[GlyphCount], GlyphSet[GlyphCount] + GlyphBytes);
  UnpackSprites(stream.data(), stream.size());
  EXPECT_EQ(SpriteFrames[SpriteFrameCount - 1][SpriteBytes - 1], 102);
  EXPECT_EQ(Stream(GlyphSet[GlyphCount], GlyphSet[GlyphCount] + GlyphBytes), glyph);
}

// --- The committed art ----------------------------------------------------------------------

// Cells or pixels a skip-and-token stream walks over: tokens from `first` on write one cell.
std::size_t CellsWalked(const std::uint8_t* stream, std::size_t size, int first) {
  std::size_t n = 0;
  // A trailing skip is counted too, so the result is where the decoder's position ends, not just
  // the last cell written.
  for (std::size_t k = 0; k < size; ++k) n += stream[k] >= first ? 1 : stream[k];
  return n;
}

// Adds up the counts, which sit at the odd indices. A colour left without a count at the end would
// go unnoticed, so callers check separately that the size is even.
std::size_t RunTotal(const std::uint8_t* stream, std::size_t size) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < size; k += 2) n += stream[k];
  return n;
}

TEST(CommittedArt, EveryStreamStaysInsideAndRunsCoverTheirBuffersExactly) {
  // The limit is 68 glyphs rather than GlyphCount, because the glyphs after that are meant to stay
  // blank.
  EXPECT_LE(CellsWalked(FontStream, FontStreamSize, 251), std::size_t{68 * GlyphBytes});
  EXPECT_LE(CellsWalked(PictureStream, PictureStreamSize, 105), std::size_t{PictureBytes});
  EXPECT_EQ(LogoStreamSize % 2, 0u);
  // Equality is needed here, where the font and picture only have an upper limit: pixels missed by
  // the runs would keep whatever the buffer held before.
  EXPECT_EQ(RunTotal(LogoStream, LogoStreamSize), std::size_t{LogoBytes});
  EXPECT_EQ(SpriteStreamSize % 2, 0u);
  EXPECT_EQ(RunTotal(SpriteStream, SpriteStreamSize), std::size_t{SpriteFrameCount * SpriteBytes});
  for (std::size_t k = 1; k < LogoStreamSize; k += 2) EXPECT_NE(LogoStream[k], 0) << k;
  for (std::size_t k = 1; k < SpriteStreamSize; k += 2) EXPECT_NE(SpriteStream[k], 0) << k;
}

TEST(CommittedArt, FontUsesShades1To4WithGlyphs69To74Blank) {
  UnpackFont();
  // Shades 1 to 4 are the bytes 251 to 254, stored as 2 to 5; byte 255 would give 6.
  for (std::size_t k = 0; k < FontStreamSize; ++k) EXPECT_NE(FontStream[k], 255) << k;
  for (int g = 1; g <= GlyphCount; ++g) {
    int shaded = 0;
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        const int v = GlyphCell(g, c, r);
        EXPECT_LE(v, 5) << "glyph " << g;
        // Values 0 and 1 are background and outline, so only larger ones count as shaded.
        if (v > 1) ++shaded;
        // A shade on row 0 would have no cell above it for its outline. The outline of a shade on
        // row 1 may still fall here.
        if (r == 0) {
          EXPECT_LE(v, 1) << "shade on row 0 of glyph " << g;
        }
      }
    }
    if (g <= 68) {
      EXPECT_GT(shaded, 0) << "glyph " << g << " is empty";
    } else {
      EXPECT_EQ(shaded, 0) << "glyph " << g << " should be blank";
    }
  }
}

TEST(CommittedArt, PicturePaletteAndValues) {
  EXPECT_EQ(PictureRed[105] + PictureGreen[105] + PictureBlue[105], 0) << "colour 105 is black";
  for (int i = 105; i <= 255; ++i) {
    // Colour components are six-bit VGA values, 0 to 63.
    EXPECT_LE(PictureRed[i], 63) << i;
    EXPECT_LE(PictureGreen[i], 63) << i;
    EXPECT_LE(PictureBlue[i], 63) << i;
    EXPECT_LE(PictureRed[i] + PictureGreen[i] + PictureBlue[i], 159) << "colour " << i;
  }
  UnpackPicture();
  for (int n = 0; n < PictureBytes; ++n) {
    // 0 is a pixel the stream skipped; painted ones start at 105, the lowest byte the decoder
    // takes as a colour. ASSERT stops at the first bad pixel instead of reporting thousands.
    ASSERT_TRUE(Picture[n] == 0 || Picture[n] >= 105) << "pixel " << n;
  }
}

TEST(CommittedArt, LogoAndSpriteValues) {
  UnpackLogo();
  for (int n = 0; n < LogoBytes; ++n) {
    ASSERT_TRUE(Logo[n] == 0 || Logo[n] == 3 || Logo[n] == 6 || Logo[n] == 9) << "pixel " << n;
  }
  UnpackSprites();
  for (int f = 0; f < SpriteFrameCount; ++f) {
    for (int n = 0; n < SpriteBytes; ++n) {
      // Stream colours 0 to 5 after the offset of 99.
      ASSERT_TRUE(SpriteFrames[f][n] >= 99 && SpriteFrames[f][n] <= 104) << f << ": " << n;
    }
  }
}

TEST(CommittedArt, GeneratorReproducesTheCommittedFilesByteForByte) {
#ifndef BOWALURET_ARTGEN
  GTEST_SKIP() << "the art generator is not built here (FreeType missing)";
#else
  const std::string directory = testing::TempDir() + "artgen_output";
  // The result is ignored because the directory may remain from an earlier run; the generator's
  // exit status is what decides.
  mkdir(directory.c_str(), 0777);
  const std::string command = std::string(BOWALURET_ARTGEN) + " " + directory + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name :
       {"font_data.cpp", "picture_data.cpp", "logo_data.cpp", "sprite_data.cpp"}) {
    const std::string committed = ReadWhole(std::string(BOWALURET_SOURCE_DIR) + "/assets/" + name);
    // Two empty strings would compare equal, so the committed text must be shown to have content
    // first.
    EXPECT_FALSE(committed.empty()) << name;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(ReadWhole(directory + "/" + name) == committed) << name << " differs";
  }
#endif
}

}  // namespace
