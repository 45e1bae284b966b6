// The timeline's snapshots: taken at resume points, dropped where the key log changes.
#include "show/snapshots.h"

#include <algorithm>
#include <utility>

#include "display/setup.h"

namespace {

using Kept = std::vector<std::unique_ptr<Snapshot>>;

// The first snapshot after refresh `refresh`.
Kept::const_iterator After(const Kept& kept, std::int64_t refresh) {
  // A snapshot at `refresh` itself does not count as after it, so the one just before the result
  // may be at that very refresh.
  return std::upper_bound(kept.begin(), kept.end(), refresh,
                          [](std::int64_t r, const std::unique_ptr<Snapshot>& snapshot) {
                            return r < snapshot->refresh;
                          });
}

}  // namespace

void Snapshots::Offer(std::uint64_t seed, const ResumePoint& at,
                      const std::vector<SceneRun>& scenes) {
  // Must come first: it may drop snapshots, which would leave the iterator and `last` below
  // dangling.
  Follow(seed, KeyLog());
  const std::int64_t refresh = RefreshCount();
  const auto after = After(kept_, refresh);
  const Snapshot* last = after == kept_.begin() ? nullptr : std::prev(after)->get();
  // With `last` at refresh 100, a frame's top at 123 is passed over and one at 124 taken; a
  // scene's start is taken from 101 on.
  if (last != nullptr &&
      (last->refresh == refresh || (!at.sceneStart && refresh - last->refresh < Spacing))) {
    return;
  }
  // Inserting here, not at the end, keeps the order by refresh that the binary search needs.
  kept_.insert(after, std::make_unique<Snapshot>(refresh, ShowNow(), at, scenes, pool_,
                                                 last != nullptr ? &last->machine : nullptr));
}

void Snapshots::Follow(std::uint64_t seed, const std::vector<ShowTime>& keys) {
  if (seed != seed_) {
    Clear();
    seed_ = seed;
    keys_ = keys;
    return;
  }
  const auto [mine, theirs] = std::mismatch(keys_.begin(), keys_.end(), keys.begin(), keys.end());
  if (mine == keys_.end() && theirs == keys.end()) return;
  // A snapshot holds while the presses up to its time are the same.
  const ShowTime differs = mine == keys_.end()    ? *theirs
                           : theirs == keys.end() ? *mine
                                                  : std::min(*mine, *theirs);
  std::erase_if(kept_, [differs](const std::unique_ptr<Snapshot>& snapshot) {
    return snapshot->time >= differs;
  });
  keys_ = keys;
}

const Snapshot* Snapshots::Before(std::int64_t refresh) const {
  // Less one to leave out a snapshot at `refresh` itself: resumed there, the show would give
  // `refresh` + 1 first.
  const auto after = After(kept_, refresh - 1);
  return after == kept_.begin() ? nullptr : std::prev(after)->get();
}

void Snapshots::Clear() {
  kept_.clear();
  keys_.clear();
}

std::size_t Snapshots::Bytes() {
  std::size_t bytes = pool_.BytesHeld();
  for (const std::unique_ptr<Snapshot>& snapshot : kept_) {
    bytes += snapshot->machine.OwnBytes() + snapshot->scenes.size() * sizeof(SceneRun);
  }
  return bytes;
}
