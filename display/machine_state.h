// The whole machine taken as it stands and put back later: the frame memory, the DAC, the retrace
// clock, the keys, the random numbers, the heap's bytes and blocks, and the scenes' own variables.
// It is taken where a scene begins a frame with nothing of its own on the stack, and the show goes
// on from there after it is put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
  explicit KeptState(Variables&... variables) {
    (Keep(&variables, sizeof variables), ...);
  }

 private:
  static void Keep(void* bytes, std::size_t size);
};

// Fixed-size pieces of memory, shared between the machine states that hold the same bytes there:
// an unchanged page, a page copied to another, the heap's untouched zeros.
class ChunkPool {
 public:
  static constexpr std::size_t ChunkBytes = 3200;  // ten rows: a page is 20 of them
  struct Chunk {
    std::uint64_t hash;
    std::uint8_t bytes[ChunkBytes];
  };
  using Shared = std::shared_ptr<const Chunk>;

  // A chunk holding these `size` bytes (at most ChunkBytes, the rest zero): `like` where it holds
  // them, else one of the pool's that does, else a new one.
  Shared Hold(const std::uint8_t* bytes, std::size_t size, const Shared& like);
  // The bytes of the chunks still held by some state, each once.
  std::size_t BytesHeld();

 private:
  std::unordered_multimap<std::uint64_t, std::weak_ptr<const Chunk>> chunks_;
};

// The machine's state at one moment of a show, all but the host and the sinks.
class MachineState {
 public:
  // The machine as it stands; chunks whose bytes `before` (a state of the same show) or the pool
  // already holds are shared.
  static MachineState Take(ChunkPool& pool, const MachineState* before);
  // Puts it back, with `keys` as the key log from here on (it must agree with the log up to the
  // state's time), on the set-up's host, whose screen opens as at the mode switch.
  void Restore(const std::vector<ShowTime>& keys) const;
  // The bytes it holds outside the pool's chunks.
  std::size_t OwnBytes() const;

 private:
  std::vector<ChunkPool::Shared> video_;
  std::vector<ChunkPool::Shared> heap_;
  std::vector<HeapBlock> blocks_;
  std::uint8_t dac_[256 * 3];
  KeyboardState keys_;
  ClockState clock_;
  std::uint64_t random_, seed_;
  std::vector<std::uint8_t> kept_;  // the scenes' variables, one after another
};
