// The show's heap: first fit over one buffer, so a released block leaves a hole that later
// blocks can reuse.
#include "display/heap.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/machine.h"
#include "display/problem.h"
#include "display/setup.h"

namespace {

using Block = HeapBlock;

std::size_t Capacity = DefaultHeapCapacity;
// Zeroed as one block (memset): a byte-wise fill or a vector's value-initialisation costs some
// milliseconds in the browser, at every start of the show, and so at every seek back.
std::unique_ptr<std::uint8_t[]> Arena;  // of Capacity bytes, once made
std::vector<Block> Blocks;              // in the order of their offsets

}  // namespace

void SetHeapCapacity(std::size_t bytes) {
  // The arena is made at the first block with this capacity; blocks taken before are gone. One
  // of this capacity already made stays where it is, its bytes zero as a new one's: the machine's
  // snapshots keep pointers into it.
  Blocks.clear();
  if (Arena && Capacity == bytes) {
    std::memset(Arena.get(), 0, Capacity);
    return;
  }
  Capacity = bytes;
  Arena.reset();
}

void* TakeBlock(const std::string& name, std::size_t bytes) {
  if (!Arena) Arena = std::make_unique<std::uint8_t[]>(Capacity);
  std::size_t start = 0;
  std::size_t largest = 0;
  for (std::size_t i = 0; i <= Blocks.size(); ++i) {
    const std::size_t end = i < Blocks.size() ? Blocks[i].offset : Capacity;
    if (end - start >= bytes) {
      Blocks.insert(Blocks.begin() + static_cast<std::ptrdiff_t>(i), Block{start, bytes});
      return Arena.get() + start;
    }
    if (end - start > largest) largest = end - start;
    if (i < Blocks.size()) start = Blocks[i].offset + Blocks[i].size;
  }
  PrintProblem("out of memory: cannot take " + name + " (" + std::to_string(bytes) +
               " bytes; the largest free range has " + std::to_string(largest) + ", " +
               std::to_string(bytes - largest) + " bytes missing)");
  StopShow(1);
}

void ReleaseBlock(void* block) {
  const auto offset = static_cast<std::size_t>(static_cast<std::uint8_t*>(block) - Arena.get());
  for (std::size_t i = 0; i < Blocks.size(); ++i) {
    if (Blocks[i].offset == offset) {
      Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

std::size_t HeapBytesInUse() {
  std::size_t total = 0;
  for (const Block& block : Blocks) total += block.size;
  return total;
}

std::uint8_t* HeapArena() {
  return Arena.get();
}

std::size_t HeapArenaBytes() {
  return Arena ? Capacity : 0;
}

std::vector<HeapBlock> SaveHeapBlocks() {
  return Blocks;
}

void RestoreHeapBlocks(std::vector<HeapBlock> blocks) {
  Blocks = std::move(blocks);
}
