// The show's heap: an arena of fixed capacity that hands out the pages and the art at start-up
// and the ripple tables later, and takes the logo back.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t DefaultHeapCapacity = 640 * 1024;

// Empties the heap: the show sets it once, before the first block is taken.
void SetHeapCapacity(std::size_t bytes);

// A block of `bytes` from the first free range that holds it. When there is none the show
// stops at once, naming the block and the bytes missing on stderr, with exit code 1.
void* TakeBlock(const std::string& name, std::size_t bytes);
void ReleaseBlock(void* block);

std::size_t HeapBytesInUse();
