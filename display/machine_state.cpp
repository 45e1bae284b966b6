// The machine's state taken and put back, its large parts in chunks shared between states.
#include "display/machine_state.h"

#include <algorithm>
#include <cstring>

#include "display/machine.h"
#include "display/setup.h"

namespace {

void (*ResumeListener)(void (*rest)()) = nullptr;

struct KeptVariable {
  void* bytes;
  std::size_t size;
};

// Filled while the program's statics are made, so it is made on first use.
std::vector<KeptVariable>& KeptVariables() {
  static std::vector<KeptVariable> variables;
  return variables;
}

std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
  // FNV-1a over 8 bytes at a time: enough to find equal chunks, each then compared in full.
  std::uint64_t hash = 14695981039346656037ULL;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 1099511628211ULL;
  }
  for (; at < size; ++at) hash = (hash ^ bytes[at]) * 1099511628211ULL;
  return hash;
}

bool Holds(const ChunkPool::Chunk& chunk, const std::uint8_t* bytes, std::size_t size) {
  return std::memcmp(chunk.bytes, bytes, size) == 0;
}

// `size` bytes as chunks, each shared with the chunk at its place in `before` where equal.
std::vector<ChunkPool::Shared> TakeChunks(ChunkPool& pool, const std::uint8_t* bytes,
                                          std::size_t size,
                                          const std::vector<ChunkPool::Shared>* before) {
  std::vector<ChunkPool::Shared> chunks;
  for (std::size_t at = 0, k = 0; at < size; at += ChunkPool::ChunkBytes, ++k) {
    const ChunkPool::Shared none;
    const ChunkPool::Shared& like = before != nullptr && k < before->size() ? (*before)[k] : none;
    chunks.push_back(pool.Hold(bytes + at, std::min(ChunkPool::ChunkBytes, size - at), like));
  }
  return chunks;
}

void PutChunks(const std::vector<ChunkPool::Shared>& chunks, std::uint8_t* bytes,
               std::size_t size) {
  for (std::size_t at = 0, k = 0; at < size; at += ChunkPool::ChunkBytes, ++k) {
    std::memcpy(bytes + at, chunks[k]->bytes, std::min(ChunkPool::ChunkBytes, size - at));
  }
}

}  // namespace

void ResumableHere(void (*rest)()) {
  if (ResumeListener != nullptr) ResumeListener(rest);
}

void ListenForResumePoints(void (*listener)(void (*rest)())) {
  ResumeListener = listener;
}

void KeptState::Keep(void* bytes, std::size_t size) {
  KeptVariables().push_back({bytes, size});
}

ChunkPool::Shared ChunkPool::Hold(const std::uint8_t* bytes, std::size_t size, const Shared& like) {
  if (like && Holds(*like, bytes, size)) return like;
  const std::uint64_t hash = HashOf(bytes, size);
  const auto [first, last] = chunks_.equal_range(hash);
  for (auto entry = first; entry != last;) {
    if (Shared held = entry->second.lock()) {
      if (Holds(*held, bytes, size)) return held;
      ++entry;
    } else {
      entry = chunks_.erase(entry);
    }
  }
  auto chunk = std::make_shared<Chunk>();
  chunk->hash = hash;
  std::memcpy(chunk->bytes, bytes, size);
  std::memset(chunk->bytes + size, 0, ChunkBytes - size);
  chunks_.emplace(hash, chunk);
  return chunk;
}

std::size_t ChunkPool::BytesHeld() {
  std::size_t bytes = 0;
  for (auto entry = chunks_.begin(); entry != chunks_.end();) {
    if (entry->second.expired()) {
      entry = chunks_.erase(entry);
    } else {
      bytes += sizeof(Chunk);
      ++entry;
    }
  }
  return bytes;
}

MachineState MachineState::Take(ChunkPool& pool, const MachineState* before) {
  MachineState state;
  state.video_ = TakeChunks(pool, VideoMemory, PageBytes, before ? &before->video_ : nullptr);
  state.heap_ = TakeChunks(pool, HeapArena(), HeapArenaBytes(), before ? &before->heap_ : nullptr);
  state.blocks_ = SaveHeapBlocks();
  std::memcpy(state.dac_, Dac, sizeof Dac);
  state.keys_ = SaveKeyboard();
  state.clock_ = SaveClock();
  state.random_ = RandomState;
  state.seed_ = RandomSeed();
  for (const KeptVariable& variable : KeptVariables()) {
    const auto* bytes = static_cast<const std::uint8_t*>(variable.bytes);
    state.kept_.insert(state.kept_.end(), bytes, bytes + variable.size);
  }
  return state;
}

void MachineState::Restore(const std::vector<ShowTime>& keys) const {
  PutChunks(video_, VideoMemory, PageBytes);
  PutChunks(heap_, HeapArena(), HeapArenaBytes());
  RestoreHeapBlocks(blocks_);
  std::memcpy(Dac, dac_, sizeof Dac);
  RestoreKeyboard(keys_, keys);
  SetRandomSeed(seed_);
  RandomState = random_;
  const std::uint8_t* bytes = kept_.data();
  for (const KeptVariable& variable : KeptVariables()) {
    std::memcpy(variable.bytes, bytes, variable.size);
    bytes += variable.size;
  }
  RestoreClock(clock_);
}

std::size_t MachineState::OwnBytes() const {
  return sizeof *this + (video_.size() + heap_.size()) * sizeof(ChunkPool::Shared) +
         blocks_.size() * sizeof(HeapBlock) + kept_.size() +
         keys_.delivered.size() * sizeof(ShowTime) + keys_.presses.size() * sizeof(PressRun);
}
