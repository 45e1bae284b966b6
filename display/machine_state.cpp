// The machine's state taken and put back, its large parts in chunks shared between states.
#include "display/machine_state.h"

#include <algorithm>
#include <cstring>

#include "display/machine.h"
#include "display/setup.h"

namespace {

// Null while nobody listens, in which case ResumableHere does nothing. There is one slot, so a new
// listener replaces the one before.
void (*ResumeListener)(void (*rest)()) = nullptr;

std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
  // FNV-1a over 8 bytes at a time: enough to find equal chunks, each then compared in full.
  std::uint64_t hash = 14695981039346656037ULL;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 1099511628211ULL;
  }
  // The last bytes, fewer than 8, go in one at a time, so nothing past `size` is read.
  for (; at < size; ++at) hash = (hash ^ bytes[at]) * 1099511628211ULL;
  return hash;
}

// `size` bytes as chunks, each shared with the chunk at its place in `before` where equal.
std::vector<ChunkPool::Id> TakeChunks(ChunkPool& pool, const std::uint8_t* bytes, std::size_t size,
                                      const std::vector<ChunkPool::Id>* before) {
  std::vector<ChunkPool::Id> chunks;
  for (std::size_t at = 0, k = 0; at < size; at += ChunkPool::ChunkBytes, ++k) {
    // A place that `before` doesn't have gets None, and Hold then searches the whole pool.
    const ChunkPool::Id like =
        before != nullptr && k < before->size() ? (*before)[k] : ChunkPool::None;
    chunks.push_back(pool.Hold(bytes + at, std::min(ChunkPool::ChunkBytes, size - at), like));
  }
  return chunks;
}

void PutChunks(const ChunkPool& pool, const std::vector<ChunkPool::Id>& chunks, std::uint8_t* bytes,
               std::size_t size) {
  for (std::size_t at = 0, k = 0; at < size; at += ChunkPool::ChunkBytes, ++k) {
    std::memcpy(bytes + at, pool.Bytes(chunks[k]), std::min(ChunkPool::ChunkBytes, size - at));
  }
}

}  // namespace

void ResumableHere(void (*rest)()) {
  if (ResumeListener != nullptr) ResumeListener(rest);
}

void ListenForResumePoints(void (*listener)(void (*rest)())) {
  ResumeListener = listener;
}

bool ChunkPool::Holds(Id chunk, const std::uint8_t* bytes, std::size_t size) const {
  return std::memcmp(chunks_[chunk].bytes.get(), bytes, size) == 0;
}

// Tries `like` first, which costs one compare and no hash when the chunk hasn't changed; then any
// chunk of equal hash and bytes; and only then stores a copy. Each call adds one holder, to be
// given back by one Release.
ChunkPool::Id ChunkPool::Hold(const std::uint8_t* bytes, std::size_t size, Id like) {
  Id chunk = like;
  if (chunk == None || !Holds(chunk, bytes, size)) {
    const std::uint64_t hash = HashOf(bytes, size);
    chunk = None;
    // Id 0 is the lowest, so the search lands on the first entry with this hash.
    auto entry = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair{hash, Id{0}});
    for (; entry != byHash_.end() && entry->first == hash && chunk == None; ++entry) {
      if (Holds(entry->second, bytes, size)) chunk = entry->second;
    }
    if (chunk == None) {
      // With no free slot a new one is appended and its id put on the free list, so both cases
      // take the id from there: in an empty pool that is id 0.
      if (free_.empty()) {
        free_.push_back(static_cast<Id>(chunks_.size()));
        chunks_.push_back({0, 0, nullptr});
      }
      chunk = free_.back();
      free_.pop_back();
      // Always ChunkBytes long, even for a shorter last piece, so that Holds can compare any piece
      // without reading past the end.
      chunks_[chunk] = {hash, 0, std::make_unique<std::uint8_t[]>(ChunkBytes)};
      std::memcpy(chunks_[chunk].bytes.get(), bytes, size);
      byHash_.insert(std::upper_bound(byHash_.begin(), byHash_.end(), std::pair{hash, chunk}),
                     {hash, chunk});
    }
  }
  ++chunks_[chunk].holders;
  return chunk;
}

void ChunkPool::Release(Id chunk) {
  Chunk& held = chunks_[chunk];
  if (--held.holders != 0) return;
  // The pair of hash and id finds exactly this chunk's entry, even where another chunk has the
  // same hash. The slot itself stays in chunks_, so the other ids remain valid.
  byHash_.erase(std::lower_bound(byHash_.begin(), byHash_.end(), std::pair{held.hash, chunk}));
  held.bytes.reset();
  free_.push_back(chunk);
}

// `before` must have been taken with the same pool, as its ids mean nothing in another.
MachineState::MachineState(ChunkPool& pool, const MachineState* before)
    : pool_(pool),
      video_(TakeChunks(pool, VideoMemory, PageBytes, before ? &before->video_ : nullptr)),
      heap_(TakeChunks(pool, HeapArena(), HeapArenaBytes(), before ? &before->heap_ : nullptr)),
      blocks_(SaveHeapBlocks()),
      keys_(SaveKeyboard()),
      clock_(SaveClock()),
      random_(RandomState),
      seed_(RandomSeed()) {
  std::memcpy(dac_, Dac, sizeof Dac);
  // The kept values are joined without their sizes, so Restore must visit them in the same order
  // and with the same sizes.
  KeptState::ForEach([this](const void* bytes, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    kept_.insert(kept_.end(), first, first + size);
  });
}

MachineState::~MachineState() {
  for (const ChunkPool::Id chunk : video_) pool_.Release(chunk);
  for (const ChunkPool::Id chunk : heap_) pool_.Release(chunk);
}

// The arena must be as large as when the state was taken, because PutChunks goes by its present
// size.
void MachineState::Restore(const std::vector<ShowTime>& keys) const {
  PutChunks(pool_, video_, VideoMemory, PageBytes);
  PutChunks(pool_, heap_, HeapArena(), HeapArenaBytes());
  RestoreHeapBlocks(blocks_);
  std::memcpy(Dac, dac_, sizeof Dac);
  RestoreKeyboard(keys_, keys);
  SetRandomSeed(seed_);
  RandomState = random_;
  const std::uint8_t* kept = kept_.data();
  KeptState::ForEach([&kept](void* bytes, std::size_t size) {
    std::memcpy(bytes, kept, size);
    kept += size;
  });
  // Comes last because a running clock opens the screen, and memory and palette are in place by
  // then.
  RestoreClock(clock_);
}

// Counts the chunk ids but not the chunks' bytes, which other states may share.
std::size_t MachineState::OwnBytes() const {
  return sizeof *this + (video_.size() + heap_.size()) * sizeof(ChunkPool::Id) +
         blocks_.size() * sizeof(HeapBlock) + kept_.size() +
         keys_.delivered.size() * sizeof(ShowTime) + keys_.presses.size() * sizeof(PressRun);
}
