// Snapshots of the whole machine, taken as the show passes its resume points and kept for one
// seed and one key log: a seek restores the latest one before its target and plays on from there,
// unseen, instead of starting the show again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "display/host.h"
#include "display/machine_state.h"
#include "show/show.h"

struct Snapshot {
  // The machine as it stands, sharing chunks with `before` and the pool.
  Snapshot(std::int64_t refresh, ShowTime time, const ResumePoint& at, std::vector<SceneRun> scenes,
           ChunkPool& pool, const MachineState* before)
      : refresh(refresh), time(time), at(at), scenes(std::move(scenes)), machine(pool, before) {}

  std::int64_t refresh;          // the last refresh given before it
  ShowTime time;                 // the show's time
  ResumePoint at;                // where the show goes on from it
  std::vector<SceneRun> scenes;  // the scenes that had ended
  MachineState machine;
};

class Snapshots {
 public:
  // A frame's top is taken once this many refreshes have passed since the snapshot before; a
  // scene's start always is. From the latest snapshot a seek replays at most this many
  // refreshes, about 1.5 ms of the costliest scenes' work.
  static constexpr std::int64_t Spacing = 24;

  // At a resume point of the show of `seed`: the machine is taken here unless a snapshot of this
  // refresh is kept, or (inside a scene) one less than Spacing refreshes before.
  void Offer(std::uint64_t seed, const ResumePoint& at, const std::vector<SceneRun>& scenes);
  // The show goes on with this seed and key log: the snapshots that do not hold for them (all,
  // for another seed; for another log, those from its first difference on) are dropped.
  void Follow(std::uint64_t seed, const std::vector<ShowTime>& keys);
  // The latest snapshot before refresh `refresh`, from which the show reaches it; none before
  // the first is taken.
  const Snapshot* Before(std::int64_t refresh) const;
  void Clear();

  std::size_t Count() const { return kept_.size(); }
  // The k-th, by refresh.
  const Snapshot& At(std::size_t k) const { return *kept_[k]; }
  // The memory they take: the chunks of pages and heap, each once, and their own records.
  std::size_t Bytes();

 private:
  ChunkPool pool_;                               // before the snapshots, whose chunks it holds
  std::vector<std::unique_ptr<Snapshot>> kept_;  // by refresh
  std::uint64_t seed_ = 0;
  std::vector<ShowTime> keys_;  // the key log they were taken with
};
