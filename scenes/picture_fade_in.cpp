// The colour fade-in: the relief becomes the picture's own colour indices without a visible
// change, then the palette fades in 64 steps from the relief shades to the picture's colours.
#include "assets/art.h"
#include "display/display.h"
#include "scenes/scenes.h"

namespace {

struct ColourDelta {
  std::int16_t r, g, b;
};

// Picture colour minus relief shade, per picture colour 105..255.
ColourDelta FadeDelta[256];

// Each picture colour takes the palette entry of its relief shade, 40 + its brightness.
void MapShades() {
  for (int i = 105; i <= 255; ++i) {
    std::uint8_t r, g, b;
    GetColor(40 + Brightness[i], r, g, b);
    SetColor(i, r, g, b);
    FadeDelta[i] = {static_cast<std::int16_t>(PictureRed[i] - r),
                    static_cast<std::int16_t>(PictureGreen[i] - g),
                    static_cast<std::int16_t>(PictureBlue[i] - b)};
  }
}

// Unpainted pixels take colour 105, black in the picture palette.
void RedrawInOwnColours() {
  // Kept in registers across the writes, which could otherwise change them.
  const Page work = WorkPage;
  const std::uint8_t* picture = Picture;
  for (std::int16_t x = 97; x <= 264; ++x) {
    for (std::int16_t y = 15; y <= 154; ++y) {
      const std::uint8_t p = picture[(x - 97) + PictureWidth * (y - 15)];
      PutPixel(x, y, p != 0 ? p : 105, work);
    }
  }
}

// At step j each colour lies j/63 of the way back towards its shade; the division truncates
// toward zero for negative differences too.
void FadeStep(std::int16_t j) {
  for (int i = 105; i <= 255; ++i) {
    const ColourDelta& d = FadeDelta[i];
    SetColor(i, PictureRed[i] - (d.r * j) / 63, PictureGreen[i] - (d.g * j) / 63,
             PictureBlue[i] - (d.b * j) / 63);
  }
}

}  // namespace

void PlayPictureFadeIn() {
  MapShades();
  RedrawInOwnColours();
  CopyPage(WorkPage, DisplayPage);
  for (std::int16_t j = 63; j >= 0; --j) {
    FadeStep(j);
    WaitMs(5);
    WaitRetrace();
  }
}
