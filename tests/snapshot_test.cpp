// The machine's snapshots: every snapshot a run takes, put back, plays the rest of that run
// exactly, whatever the machine held before; and what they keep stays within its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/setup.h"
#include "output/refresh_hashes.h"
#include "show/show.h"
#include "show/snapshots.h"

namespace {

// Notes the hash of every refresh by its number, and presses a key (as a person at a window
// does, code 13) at chosen refreshes.
class NotingHost final : public Host {
 public:
  explicit NotingHost(std::set<std::int64_t> pressAt = {}) : pressAt_(std::move(pressAt)) {}

  void OpenScreen() override { ++opened; }
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t number, const Screen& screen) override {
    hashes.resize(static_cast<std::size_t>(number));
    hashes.back() = HashScreen(screen);
    number_ = number;
  }
  void PollEvents() override {
    if (pressAt_.count(number_) != 0) PressKey(13);
  }

  std::vector<std::uint64_t> hashes;  // refresh k at k - 1; 0 where not given
  int opened = 0;

 private:
  std::set<std::int64_t> pressAt_;
  std::int64_t number_ = 0;
};

struct Case {
  std::string name;
  std::uint64_t seed;
  std::vector<ShowTime> script;    // scripted presses
  std::set<std::int64_t> pressAt;  // a person's presses, by refresh
};

// A straight run of a case, with every snapshot it took.
struct ShowRun {
  std::vector<std::uint64_t> hashes;
  std::vector<std::string> scenes;
  std::vector<ShowTime> keys;  // its key log at the end
  std::unique_ptr<Snapshots> snapshots = std::make_unique<Snapshots>();
};

ShowRun RunStraight(const Case& c) {
  ShowRun run;
  NotingHost host(c.pressAt);
  ShowSetup setup;
  setup.host = &host;
  setup.seed = c.seed;
  setup.keys = c.script;
  setup.snapshots = run.snapshots.get();
  std::vector<SceneRun> ended;
  EXPECT_EQ(RunShow(setup, [&](const SceneRun& scene) { ended.push_back(scene); }), 0);
  run.hashes = host.hashes;
  for (const SceneRun& scene : ended) run.scenes.push_back(scene.name);
  run.keys = KeyLog();
  return run;
}

const Case Cases[] = {
    {"seed 7, no keys", 7, {}, {}},
    {"seed 3, scripted keys in the title, the ripple and the erosion",
     3,
     {2 * TimeUnitsPerSecond, 16 * TimeUnitsPerSecond, 25 * TimeUnitsPerSecond},
     {}},
    {"seed 11, a person's presses, one held over several refreshes",
     11,
     {},
     {100, 400, 401, 402, 403, 1300, 1700}},
};

// The rest of a run from one of its snapshots: the hashes of the refreshes after it, the scenes,
// the key log at the end.
ShowRun Resume(const Case& c, const ShowRun& run, const Snapshot& snapshot) {
  ShowRun rest;
  NotingHost host;
  ShowSetup setup;
  setup.host = &host;
  setup.seed = c.seed;
  setup.keys = run.keys;
  std::vector<SceneRun> ended = snapshot.scenes;
  EXPECT_EQ(ResumeShow(setup, snapshot, [&](const SceneRun& scene) { ended.push_back(scene); }), 0);
  EXPECT_EQ(host.opened, 1);
  rest.hashes = host.hashes;
  for (const SceneRun& scene : ended) rest.scenes.push_back(scene.name);
  rest.keys = KeyLog();
  return rest;
}

TEST(SnapshotTest, EverySnapshotPutBackPlaysTheRestOfItsRunExactly) {
  std::vector<ShowRun> runs;
  for (const Case& c : Cases) runs.push_back(RunStraight(c));
  // A snapshot at every scene's start, and the memory that the run's snapshots take.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(Cases[i].name);
    const Snapshots& kept = *runs[i].snapshots;
    std::set<std::size_t> starts;
    for (std::size_t k = 0; k < kept.Count(); ++k) {
      if (kept.At(k).at.sceneStart) starts.insert(kept.At(k).at.scene);
    }
    EXPECT_EQ(starts.size(), SceneNames().size());
    // What they take stays far below 32 MB; every snapshot shares what it can.
    EXPECT_LT(runs[i].snapshots->Bytes(), 16'000'000u);
  }
  // A missed variable shows from the first snapshot after it is set, so of each resume point
  // (a scene's start, each of its loops) the first snapshot is put back, and the last one. The
  // runs' snapshots are put back in turn, one of each run after another, so that what the machine
  // held before a restore is another run's.
  std::vector<std::vector<const Snapshot*>> chosen(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Snapshots& kept = *runs[i].snapshots;
    std::set<std::pair<std::size_t, void (*)()>> seen;
    for (std::size_t k = 0; k < kept.Count(); ++k) {
      const ResumePoint& at = kept.At(k).at;
      if (seen.insert({at.scene, at.rest}).second || k + 1 == kept.Count()) {
        chosen[i].push_back(&kept.At(k));
      }
    }
  }
  std::size_t most = 0;
  for (const auto& some : chosen) most = std::max(most, some.size());
  for (std::size_t k = 0; k < most; ++k) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (k >= chosen[i].size()) continue;
      const Snapshot& snapshot = *chosen[i][k];
      const ShowRun rest = Resume(Cases[i], runs[i], snapshot);
      SCOPED_TRACE(Cases[i].name + ", from refresh " + std::to_string(snapshot.refresh));
      ASSERT_EQ(rest.hashes.size(), runs[i].hashes.size());
      for (auto r = static_cast<std::size_t>(snapshot.refresh); r < rest.hashes.size(); ++r) {
        ASSERT_EQ(rest.hashes[r], runs[i].hashes[r]) << "refresh " << r + 1;
      }
      EXPECT_EQ(rest.scenes, runs[i].scenes);
      EXPECT_EQ(rest.keys, runs[i].keys);
    }
  }
}

}  // namespace
