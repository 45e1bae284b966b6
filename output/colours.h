// The colours a refresh shows: the DAC's 256 entries of 6-bit components as the 8 bits of
// today's screens, as red, green and blue bytes or packed into the 32-bit pixels of a screen.
#pragma once

#include <cstdint>

// A 6-bit DAC component as 8 bits on a modern screen; every image the program writes uses it.
constexpr std::uint8_t ExpandComponent(std::uint8_t c) {
  return (c * 255 + 31) / 63;
}

// The 768 components of the DAC as 8-bit red, green and blue of each entry.
void ExpandPalette(const std::uint8_t* dac, std::uint8_t* palette);

// Where the 8-bit red, green and blue stand in a 32-bit pixel, and the bits that make it opaque.
struct PixelLayout {
  int redShift;
  int greenShift;
  int blueShift;
  std::uint32_t opaque;
};

// The 256 entries of the DAC as 32-bit pixels of `layout`.
void PackColours(const std::uint8_t* dac, const PixelLayout& layout, std::uint32_t* colours);
