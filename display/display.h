// The display layer: the four pages and pixel access, the shape primitives, the palette and the
// retrace, keys, delays and random numbers, as the show sees the VGA machine in mode 13h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/real.h"

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int PageBytes = ScreenWidth * ScreenHeight;

// A page reference: the first of its 64,000 bytes, pixel (x, y) at 320·y + x.
using Page = std::uint8_t*;

extern Page DisplayPage;  // the frame memory of the graphics mode: what it holds is on the screen
extern Page WorkPage;
extern Page BackPage;
extern Page SparePage;

extern std::uint16_t RowOffset[ScreenHeight];

// Pages and pixel access.
void InitDisplayLayer();
void SetGraphicsMode();
void SetTextMode();
void AllocateWorkPage();
void AllocateBackPage();
void AllocateSparePage();
void ClearPage(int colour, Page page);
void CopyPage(Page source, Page destination);
// A block move of `count` bytes between or within pages, blind to rows, as the processor's string
// move does it: overlapping ranges move as if through a buffer.
void MoveBytes(const std::uint8_t* source, std::uint8_t* destination, std::size_t count);

// Stops the show naming the access that left the page; debug builds check every pixel access.
[[noreturn]] void ReportPageAccess(const char* operation, int x, int y);

// The offset is added in 16 bits and not clipped: x = 320 on row y is pixel (0, y + 1).
inline std::uint16_t PixelOffset(const char* operation, std::int16_t x, std::int16_t y) {
#ifndef NDEBUG
  if (y < 0 || y >= ScreenHeight || RowOffset[y] + x < 0 || RowOffset[y] + x >= PageBytes) {
    ReportPageAccess(operation, x, y);
  }
#else
  (void)operation;
#endif
  return static_cast<std::uint16_t>(RowOffset[y] + x);
}

// Only the low 8 bits of the colour are stored: 300 is stored as 44.
inline void PutPixel(std::int16_t x, std::int16_t y, int colour, Page page) {
  page[PixelOffset("PutPixel", x, y)] = static_cast<std::uint8_t>(colour);
}

inline std::uint8_t GetPixel(std::int16_t x, std::int16_t y, Page page) {
  return page[PixelOffset("GetPixel", x, y)];
}

// Shape primitives; none of them clips, all coordinates are inclusive.
std::int16_t Sign(Real v);
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
              Page page);
void DrawRectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
                   Page page);
void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
             Page page);

// The DAC keeps 6 bits a component: a component written as 64 is stored as 0.
void SetColor(int index, int r, int g, int b);
void GetColor(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
// Returns at the start of the next vertical retrace, never at once.
void WaitRetrace();

// Keys: the scenes test for a waiting key without taking it.
bool KeyWaiting();
std::uint8_t NextKey();
extern std::uint8_t LastKey;  // 255: no key was taken
void PollKey();
void FlushKeys();

void WaitMs(std::int16_t ms);

// Random numbers: PCG32 (O'Neill's permuted congruential generator, XSH RR variant), 64 bits of
// state, so that a seed replays the same run on every machine and standard library. The draws
// are inline: a bound known where it is drawn (RandomBelow(6) in the flames) costs no division.
extern std::uint64_t RandomState;

inline std::uint32_t NextRandom() {
  const std::uint64_t old = RandomState;
  RandomState = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<std::uint32_t>(old >> 59);
  return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

inline std::int16_t RandomBelow(std::int16_t n) {
  // Draws below 2^32 mod n are thrown away, so every result is equally likely. That remainder
  // is below n, so only a draw below n needs it worked out.
  const auto range = static_cast<std::uint32_t>(n);
  for (;;) {
    const std::uint32_t r = NextRandom();
    if (r >= range || r >= (0u - range) % range) return static_cast<std::int16_t>(r % range);
  }
}

inline Real RandomFraction() {
  // 27 high bits, then 26 more: a multiple of 2^-53 in [0, 1).
  const std::uint64_t high = NextRandom() >> 5;
  const std::uint64_t low = NextRandom() >> 6;
  return static_cast<Real>((high << 26) | low) / 9007199254740992.0;
}

void SeedRandom();
