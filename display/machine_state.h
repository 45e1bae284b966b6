// The whole machine taken as it stands and put back later: the frame memory, the DAC, the retrace
// clock, the keys, the random numbers, the heap's bytes and blocks, and the scenes' own variables.
// It is taken where a scene begins a frame with nothing of its own on the stack, and the show goes
// on from there after it is put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "display/host.h"
#include "display/machine.h"

// Where a scene's frame loop begins a frame with every variable it uses in static memory: from
// the machine as it stands here, `rest` plays the scene on to its end. The show may take the
// machine here; without a show listening (a scene's test) it costs a call.
void ResumableHere(void (*rest)());
// The show's listener of those points; none by default.
void ListenForResumePoints(void (*listener)(void (*rest)()));

// Variables of a scene (its frame counter, its tables' pointers) that the machine keeps with its
// state: one object at namespace scope, beside them, names them all.
class KeptState {
 public:
  template <typename... Variables>
  explicit KeptState(Variables&... variables)
      : pieces_{{&variables, sizeof variables}...}, count_(sizeof...(variables)), next_(First) {
    static_assert(sizeof...(variables) <= MostPieces);
    First = this;
  }
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;

  // Every variable kept, in one order: `visit(bytes, size)`.
  template <typename Visit>
  static void ForEach(Visit visit) {
    for (const KeptState* kept = First; kept != nullptr; kept = kept->next_) {
      for (int k = 0; k < kept->count_; ++k) visit(kept->pieces_[k].bytes, kept->pieces_[k].size);
    }
  }

 private:
  static constexpr int MostPieces = 5;
  struct Piece {
    void* bytes;
    std::size_t size;
  };
  // Made while the program's statics are, with nothing to allocate: a list through the objects.
  static inline const KeptState* First = nullptr;

  Piece pieces_[MostPieces];
  int count_;
  const KeptState* next_;
};

// Fixed-size pieces of memory, shared between the machine states that hold the same bytes there:
// an unchanged page, a page copied to another, the heap's untouched zeros. A chunk lives while a
// state holds it.
class ChunkPool {
 public:
  static constexpr std::size_t ChunkBytes = 3200;  // ten rows: a page is 20 of them
  using Id = std::uint32_t;
  static constexpr Id None = ~Id{0};

  // A chunk holding these `size` bytes (at most ChunkBytes, the rest zero), held once more: `like`
  // where it holds them, else one of the pool's that does, else a new one.
  Id Hold(const std::uint8_t* bytes, std::size_t size, Id like);
  void Release(Id chunk);
  const std::uint8_t* Bytes(Id chunk) const { return chunks_[chunk].bytes.get(); }
  // The bytes of the chunks held, each once.
  std::size_t BytesHeld() const { return (chunks_.size() - free_.size()) * ChunkBytes; }

 private:
  struct Chunk {
    std::uint64_t hash;
    std::uint32_t holders;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  bool Holds(Id chunk, const std::uint8_t* bytes, std::size_t size) const;

  std::vector<Chunk> chunks_;
  std::vector<Id> free_;  // chunks no state holds, their bytes given back
  std::vector<std::pair<std::uint64_t, Id>> byHash_;  // in the order of their hashes
};

// The machine's state at one moment of a show, all but the host and the sinks; its chunks are
// the pool's, which must outlive it.
class MachineState {
 public:
  // The machine as it stands; chunks whose bytes `before` (a state of the same show) or the pool
  // already holds are shared.
  MachineState(ChunkPool& pool, const MachineState* before);
  ~MachineState();
  MachineState(const MachineState&) = delete;
  MachineState& operator=(const MachineState&) = delete;

  // Puts it back, with `keys` as the key log from here on (it must agree with the log up to the
  // state's time), on the set-up's host, whose screen opens as at the mode switch.
  void Restore(const std::vector<ShowTime>& keys) const;
  // The bytes it holds outside the pool's chunks.
  std::size_t OwnBytes() const;

 private:
  ChunkPool& pool_;
  std::vector<ChunkPool::Id> video_;
  std::vector<ChunkPool::Id> heap_;
  std::vector<HeapBlock> blocks_;
  std::uint8_t dac_[256 * 3];
  KeyboardState keys_;
  ClockState clock_;
  std::uint64_t random_, seed_;
  std::vector<std::uint8_t> kept_;  // the scenes' variables, one after another
};
