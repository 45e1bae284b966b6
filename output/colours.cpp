// The DAC's colours as shown.
#include "output/colours.h"

#include "display/host.h"

// Widens the DAC's components to bytes, which PackColours then shifts into whole pixels: 63
// becomes 255, 32 becomes 130.
void ExpandPalette(const std::uint8_t* dac, std::uint8_t* palette) {
  for (int i = 0; i < 768; ++i) palette[i] = ExpandComponent(dac[i]);
}

void PackColours(const std::uint8_t* dac, const PixelLayout& layout, std::uint32_t* colours) {
  std::uint8_t rgb[768];
  ExpandPalette(dac, rgb);
  for (int i = 0; i < 256; ++i) {
    // Widened before the shift: a promoted int could overflow at 24 bits.
    colours[i] = std::uint32_t{rgb[3 * i]} << layout.redShift |
                 std::uint32_t{rgb[3 * i + 1]} << layout.greenShift |
                 std::uint32_t{rgb[3 * i + 2]} << layout.blueShift | layout.opaque;
  }
}
