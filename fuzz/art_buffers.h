// The art buffers of the unpackers, each a heap block of exactly its size, so that
// AddressSanitizer stops any write outside one. (In the show they sit side by side in the heap
// arena, where a stray write would land unseen in the next buffer.)
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/art.h"

// What a buffer holds before an unpacker runs: the logo and the frames keep it where a stream
// leaves pixels unset, the font and the picture clear it first.
constexpr std::uint8_t Untouched = 0xa5;

inline void MakeGlyphBlocks() {
  if (GlyphSet[1] != nullptr) return;
  GlyphSet[0] = nullptr;  // glyphs count from 1
  for (int g = 1; g <= GlyphCount; ++g) GlyphSet[g] = new std::uint8_t[GlyphBytes];
}

inline void MakeSpriteFrames() {
  if (SpriteFrames[0] != nullptr) return;
  for (int f = 0; f < SpriteFrameCount; ++f) SpriteFrames[f] = new std::uint8_t[SpriteBytes];
}

inline std::uint8_t* MakeBlock(std::uint8_t*& block, int bytes) {
  if (block == nullptr) block = new std::uint8_t[bytes];
  std::memset(block, Untouched, bytes);
  return block;
}

// A packed stream decoded the plain way, as one run of cell numbers from 0: a skip of b adds b,
// a value writes the cell and adds 1, and nothing is written from `cells` on.
struct CellRun {
  std::vector<std::uint8_t> cells;
  std::size_t next = 0;
  explicit CellRun(std::size_t count, std::uint8_t fill) : cells(count, fill) {}
  void Skip(std::size_t b) { next += b; }
  void Write(std::uint8_t value) {
    if (next < cells.size()) cells[next] = value;
    ++next;
  }
  bool Full() const { return next >= cells.size(); }
};
