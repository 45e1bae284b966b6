// The four pages, the row table and pixel access through the linear page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "assets/art.h"
#include "display/display.h"
#include "display/heap.h"
#include "display/host.h"
#include "tests/headless.h"

namespace {

const auto* const Environment =
    testing::AddGlobalTestEnvironment(new HeadlessEnvironment<StartHeadlessWithArt>);

Page* const AllPages[] = {&DisplayPage, &WorkPage, &BackPage, &SparePage};

// InitArt at start-up, on an emptied heap whose memory is not blank and a screen that is not:
// it takes the three pages afresh, in order, and clears all four.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeapCapacity(DefaultHeapCapacity);
    void* used = TakeBlock("used", DefaultHeapCapacity);
    std::memset(used, 9, DefaultHeapCapacity);
    ReleaseBlock(used);
    ClearPage(9, DisplayPage);
    InitArt();
  }
};

TEST_F(StartUp, PagesStartBlackAndApart) {
  for (Page* page : AllPages) {
    ASSERT_NE(*page, nullptr);
    int lit = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) lit += GetPixel(x, y, *page) != 0;
    }
    EXPECT_EQ(lit, 0);
  }
  EXPECT_EQ(BackPage - WorkPage, PageBytes);  // taken from the heap in this order
  EXPECT_EQ(SparePage - BackPage, PageBytes);
}

TEST(PagesTest, RowTableHoldsTheStartOfEveryRow) {
  for (int y = 0; y < ScreenHeight; ++y) EXPECT_EQ(RowOffset[y], 320 * y);
}

struct AddressCase {
  std::int16_t x, y;
  int offset;  // the byte of the page it addresses
};

TEST(PixelTest, XOutsideTheRowAddressesTheNeighbouringRow) {
  const AddressCase cases[] = {
      {0, 0, 0},         {319, 0, 319},          {320, 10, 11 * 320}, {-1, 11, 10 * 320 + 319},
      {319, 199, 63999}, {-320, 199, 198 * 320}, {639, 0, 639},
  };
  for (const AddressCase& c : cases) {
    ClearPage(0, WorkPage);
    PutPixel(c.x, c.y, 9, WorkPage);
    EXPECT_EQ(WorkPage[c.offset], 9) << "PutPixel(" << c.x << ", " << c.y << ")";
    WorkPage[c.offset] = 17;
    EXPECT_EQ(GetPixel(c.x, c.y, WorkPage), 17) << "GetPixel(" << c.x << ", " << c.y << ")";
  }
}

TEST(PixelTest, StoresTheColourModulo256) {
  const int cases[][2] = {{300, 44}, {256, 0}, {255, 255}, {-2, 254}, {3 - 5, 254}};
  for (const auto& c : cases) {
    PutPixel(5, 5, c[0], BackPage);
    EXPECT_EQ(GetPixel(5, 5, BackPage), c[1]) << "colour " << c[0];
  }
  ClearPage(300, SparePage);
  EXPECT_EQ(GetPixel(0, 0, SparePage), 44);
}

TEST(PagesTest, ClearFillsEveryByteOfOnePage) {
  ClearPage(0, WorkPage);
  ClearPage(77, BackPage);
  EXPECT_EQ(GetPixel(0, 0, BackPage), 77);
  EXPECT_EQ(GetPixel(319, 199, BackPage), 77);
  EXPECT_EQ(GetPixel(319, 199, WorkPage), 0);
}

TEST(PagesTest, CopyingTheScreenAwayAndBackLeavesItUnchanged) {
  for (int i = 0; i < PageBytes; ++i) DisplayPage[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  ClearPage(0, BackPage);
  CopyPage(DisplayPage, BackPage);
  CopyPage(BackPage, DisplayPage);
  for (int i = 0; i < PageBytes; ++i) {
    ASSERT_EQ(DisplayPage[i], static_cast<std::uint8_t>(i * 7 + i / 320)) << "byte " << i;
    ASSERT_EQ(BackPage[i], DisplayPage[i]) << "byte " << i;
  }
}

}  // namespace
