// The DAC: 256 entries of three 6-bit components, written and read back exactly.
#include "display/display.h"
#include "display/machine.h"

std::uint8_t Dac[256 * 3];

void SetColor(int index, int r, int g, int b) {
  std::uint8_t* entry = Dac + 3 * static_cast<std::uint8_t>(index);
  // The VGA's DAC keeps only the low 6 bits of each component.
  entry[0] = static_cast<std::uint8_t>(r & 63);
  entry[1] = static_cast<std::uint8_t>(g & 63);
  entry[2] = static_cast<std::uint8_t>(b & 63);
}

void GetColor(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  const std::uint8_t* entry = Dac + 3 * static_cast<std::uint8_t>(index);
  r = entry[0];
  g = entry[1];
  b = entry[2];
}
