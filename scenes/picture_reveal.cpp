// The picture reveal: the title background freezes behind the bar and the name, and the picture
// rises out of it upside down as a relief of its brightness, one index a frame for 31 frames.
#include "assets/art.h"
#include "display/display.h"
#include "scenes/scenes.h"
#include "scenes/walker.h"
#include "text/text.h"

std::uint8_t Brightness[256];

namespace {

void BuildBrightness() {
  for (int i = 105; i <= 255; ++i) {
    Brightness[i] =
        static_cast<std::uint8_t>((PictureRed[i] + PictureGreen[i] + PictureBlue[i]) / 5);
  }
  Brightness[0] = 0;
}

std::uint8_t& PictureAt(int column, int row) {
  return Picture[column + PictureWidth * row];
}

// The border stays in the picture for every later scene.
void DrawPictureBorder() {
  for (int column = 0; column <= 167; ++column) PictureAt(column, 0) = 147;
  for (int column = 0; column <= 167; ++column) PictureAt(column, 139) = 147;
  for (int row = 0; row <= 139; ++row) PictureAt(0, row) = 147;
  for (int row = 0; row <= 139; ++row) PictureAt(167, row) = 147;
}

void LoadPicturePalette() {
  for (int i = 105; i <= 255; ++i) SetColor(i, PictureRed[i], PictureGreen[i], PictureBlue[i]);
}

// Every pixel brighter than the frame number goes one index up. The picture lies upside down:
// its row 0 is on screen row 154.
void RaiseRelief(std::int16_t t) {
  // Kept in registers across the writes, which could otherwise change them.
  const Page shown = DisplayPage, work = WorkPage;
  const std::uint8_t* picture = Picture;
  for (std::int16_t x = 97; x <= 264; ++x) {
    for (std::int16_t y = 15; y <= 154; ++y) {
      const std::uint8_t p = picture[(x - 97) + PictureWidth * (154 - y)];
      if (Brightness[p] > t) PutPixel(x, y, GetPixel(x, y, shown) + 1, work);
    }
  }
}

}  // namespace

void PlayPictureReveal() {
  BuildBrightness();
  CopyPage(WorkPage, BackPage);
  DrawBar(BackPage);
  // The logo darkens the bare background held in WorkPage, not the bar just drawn.
  OverlayLogo(BackPage);
  ReleaseLogo();
  DrawText("Brinti Bolgoke", 110, 160, TitleStyle, BackPage);
  DrawPictureBorder();
  CopyPage(BackPage, WorkPage);
  CopyPage(WorkPage, DisplayPage);
  LoadPicturePalette();

  for (std::int16_t t = 0; t <= 30; ++t) {
    RaiseRelief(t);
    WaitRetrace();
    CopyPage(WorkPage, DisplayPage);
  }
}
