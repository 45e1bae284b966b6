// The timeline: transport, pacing and exact seeks over a show that can run again and again.
#include "show/timeline.h"

#include <algorithm>
#include <cmath>

#include "display/setup.h"

namespace {

// A host this late (a suspended process) starts its schedule afresh instead of racing through.
constexpr ShowTime LateLimit = 4 * RefreshPeriod;
// Within this much of a scene's start, "previous scene" goes to the scene before it.
constexpr std::int64_t SceneStartGrace = 70;  // about a second

constexpr int SpeedCount = sizeof TimelineSpeeds / sizeof TimelineSpeeds[0];

}  // namespace

std::string FormatSeconds(ShowTime time) {
  // The nanoseconds rounded up: ParseSeconds then rounds down to `time` itself.
  const ShowTime ns = (time * 8000 + 1006) / 1007;
  std::string text = std::to_string(ns / 1000000000);
  std::string fraction = std::to_string(1000000000 + ns % 1000000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string FormatKeyLog(const std::vector<ShowTime>& keys) {
  std::string text;
  for (const ShowTime time : keys) text += (text.empty() ? "" : ",") + FormatSeconds(time);
  return text;
}

int Timeline::Play(ShowSetup setup, const SceneObserver& observer) {
  seed_ = setup.seed;
  // A show on a smaller heap than its own may run out on the way, and must stop where the viewer
  // is: it is not looked ahead.
  fullHeap_ = setup.heap >= DefaultHeapCapacity;
  // A machine made new: its heap is not the one of the snapshots before.
  snapshots_.Clear();
  const Snapshot* from = nullptr;
  for (;;) {
    const int exitCode = PlayOnce(setup, from, observer);
    if (restartAt_ == 0) {
      Settle();
      return exitCode;
    }
    // With every press of the run so far (or the loaded state's seed and presses), from the
    // latest snapshot before the refresh asked for that still holds, else again from refresh 1;
    // unseen up to the refresh asked for.
    setup.seed = seed_;
    setup.keys = stateLoaded_ ? std::move(stateKeys_) : KeyLog();
    stateLoaded_ = false;
    snapshots_.Follow(seed_, setup.keys);
    from = snapshots_.Before(restartAt_);
    if (from == nullptr) snapshots_.Clear();
    target_ = restartAt_;
    restartAt_ = 0;
    toSceneEnd_ = false;
    if (ahead_ == Ahead::None) replaying_ = true;
  }
}

// One pass of the show, from its start or from a snapshot, up to its end or a restart.
int Timeline::PlayOnce(ShowSetup setup, const Snapshot* from, const SceneObserver& observer) {
  setup.snapshots = restartsAllowed_ ? &snapshots_ : nullptr;
  scenes_ = from != nullptr ? from->scenes : std::vector<SceneRun>{};
  shown_ = from != nullptr ? from->refresh : 0;
  ended_ = false;
  if (ahead_ == Ahead::None) {
    Rebase();
    lastHeard_ = 0;
  }
  // Each scene of the viewer's run once: not those a look ahead passes, which are heard when
  // played, nor again those that the way back passes.
  const SceneObserver heard = [&](const SceneRun& scene) {
    OnSceneEnded(scene);
    if (ahead_ == Ahead::Out || scene.last <= lastHeard_) return;
    lastHeard_ = scene.last;
    observer(scene);
  };
  return from != nullptr ? ResumeShow(setup, *from, heard) : RunShow(setup, heard);
}

void Timeline::TogglePause() {
  Ask(Move::TogglePause);
}

void Timeline::SetPaused(bool paused) {
  Ask(paused ? Move::Pause : Move::Resume);
}

void Timeline::StepForward() {
  Ask(Move::StepForward);
}

void Timeline::StepBack() {
  Ask(Move::StepBack);
}

void Timeline::NextScene() {
  Ask(Move::NextScene);
}

void Timeline::PreviousScene() {
  Ask(Move::PreviousScene);
}

void Timeline::SeekBy(ShowTime delta) {
  Ask(Move::SeekBy, delta / RefreshPeriod);
}

void Timeline::SeekTo(std::int64_t refresh) {
  Ask(Move::SeekTo, refresh);
}

void Timeline::GoToState(std::uint64_t seed, std::vector<ShowTime> keys, std::int64_t refresh) {
  if (!restartsAllowed_) return;
  waiting_.clear();
  steps_ = 0;
  target_ = 0;
  toSceneEnd_ = false;
  ahead_ = Ahead::None;
  endKnown_ = false;
  aheadReached_ = 0;
  seed_ = seed;
  stateKeys_ = std::move(keys);
  stateLoaded_ = true;
  Restart(std::max<std::int64_t>(refresh, 1));
}

void Timeline::Slower() {
  speed_ = std::max(speed_ - 1, 0);
  Rebase();
}

void Timeline::Faster() {
  speed_ = std::min(speed_ + 1, SpeedCount - 1);
  Rebase();
}

void Timeline::SetPaceFactor(double factor) {
  pace_ = factor;
  Rebase();
}

bool Timeline::Skipping() const {
  return target_ != 0 || toSceneEnd_;
}

bool Timeline::Holding() const {
  return paused_ && steps_ == 0 && !Skipping();
}

bool Timeline::OnRefresh(std::int64_t number) {
  shown_ = number;
  aheadReached_ = std::max(aheadReached_, number);
  bool shown = true;
  if (target_ != 0) {
    if (number >= target_) {
      target_ = 0;
      if (ahead_ != Ahead::None) {
        // Back from ahead on the refresh on the screen, which keeps its place in the schedule.
        ComeBackFromAhead();
        shown = false;
      } else {
        Rebase();
      }
    }
  } else if (steps_ > 0) {
    --steps_;
  }
  MakeWaitingMoves();
  return shown && !Skipping();
}

ShowTime Timeline::WallTimeFor(ShowTime show, ShowTime wallNow) {
  const auto wall = [&] {
    return baseWall_ +
           static_cast<ShowTime>(std::llround(static_cast<double>(show - baseShow_) / Speed()));
  };
  if (rebase_ || wallNow - wall() > LateLimit) {
    rebase_ = false;
    baseShow_ = ShowNow();
    baseWall_ = wallNow;
  }
  return wall();
}

bool Timeline::CanLookAhead() const {
  // From the snapshots of a show that Play runs: one played otherwise has none.
  return fullHeap_ && snapshots_.Count() > 0 && RefreshCount() > 0 && restartsAllowed_ &&
         !endKnown_ && !ended_ && !Moving() && waiting_.empty();
}

void Timeline::LookAhead(std::int64_t refreshes) {
  if (refreshes <= 0 || !CanLookAhead()) return;
  ahead_ = Ahead::Out;
  aheadBack_ = RefreshCount();
  aheadReplaying_ = replaying_;
  aheadReached_ += refreshes;
  Restart(aheadReached_);
}

// Out: the snapshots ahead are taken, back to the refresh on the screen; back: the show goes on
// as before.
void Timeline::ComeBackFromAhead() {
  if (ahead_ == Ahead::Out) {
    ahead_ = Ahead::Back;
    Restart(aheadBack_);
  }
  ahead_ = Ahead::None;
  replaying_ = aheadReplaying_;
}

// A move asked for on the way out waits only for the way back: the snapshots so far stay, and the
// next look ahead goes on from here.
void Timeline::CutLookAhead() {
  aheadReached_ = RefreshCount();
  ComeBackFromAhead();
}

void Timeline::PressPersonKey(std::uint8_t code) {
  // The log changes here: what lies after is not known any more.
  endKnown_ = false;
  aheadReached_ = shown_;
  if (replaying_) {
    DropScriptedKeysAfterNow();
    replaying_ = false;
  }
  PressKey(code);
}

const SceneName& Timeline::SceneShown() const {
  std::size_t scene = 0;
  while (scene < scenes_.size() && scenes_[scene].last < shown_) ++scene;
  return SceneNames()[std::min(scene, SceneNames().size() - 1)];
}

void Timeline::Ask(Move move, std::int64_t refresh) {
  if (Moving()) {
    waiting_.push_back({move, refresh});
    if (ahead_ == Ahead::Out) CutLookAhead();
  } else {
    Make({move, refresh});
  }
}

// Made at rest: no step to make and no seek on its way, the shown refresh the one to move from.
void Timeline::Make(const AskedMove& asked) {
  switch (asked.move) {
    case Move::Pause:
    case Move::Resume:
    case Move::TogglePause:
      paused_ = asked.move == Move::Pause || (asked.move == Move::TogglePause && !paused_);
      Rebase();
      break;
    case Move::StepForward:
      paused_ = true;
      if (!ended_) ++steps_;
      Rebase();
      break;
    case Move::StepBack:
      paused_ = true;
      GoTo(shown_ - 1);
      break;
    case Move::NextScene:
      toSceneEnd_ = !ended_;
      break;
    case Move::PreviousScene: {
      const std::int64_t start = scenes_.empty() ? 1 : scenes_.back().last + 1;
      GoTo(shown_ - start >= SceneStartGrace || scenes_.empty() ? start : scenes_.back().first);
      break;
    }
    case Move::SeekBy:
      GoTo(shown_ + asked.refresh);
      break;
    case Move::SeekTo:
      GoTo(asked.refresh);
      break;
  }
}

// One at a time, each once the one before has landed; a seek back unwinds from here to start the
// show again, and the moves after it wait for the new run.
void Timeline::MakeWaitingMoves() {
  while (!waiting_.empty() && !Moving()) {
    const AskedMove asked = waiting_.front();
    waiting_.erase(waiting_.begin());
    Make(asked);
  }
}

void Timeline::GoTo(std::int64_t refresh) {
  refresh = std::max<std::int64_t>(refresh, 1);
  if (ended_) refresh = std::min(refresh, shown_);
  if (refresh < shown_ || (refresh > shown_ && SnapshotAhead(refresh))) {
    Restart(refresh);
  } else if (refresh > shown_) {
    target_ = refresh;  // on in this run
  }
}

// A snapshot after the shown refresh and before `refresh`, holding for the show as it runs: from
// there the seek is shorter than running on.
bool Timeline::SnapshotAhead(std::int64_t refresh) {
  if (!restartsAllowed_) return false;
  snapshots_.Follow(seed_, KeyLog());
  const Snapshot* from = snapshots_.Before(refresh);
  return from != nullptr && from->refresh > shown_;
}

void Timeline::Restart(std::int64_t target) {
  if (!restartsAllowed_) return;
  restartAt_ = target;
  StopShow(0);
}

void Timeline::OnSceneEnded(const SceneRun& scene) {
  scenes_.push_back(scene);
  if (toSceneEnd_) {
    toSceneEnd_ = false;
    target_ = scene.last + 1;
  }
  if (scenes_.size() == SceneNames().size()) OnShowEnded();
}

// The last scene has ended, and with it the refreshes: a seek on its way lands on the last.
void Timeline::OnShowEnded() {
  endKnown_ = true;
  aheadReached_ = shown_;
  if (ahead_ == Ahead::Out) ComeBackFromAhead();
  ended_ = true;
  ranPastEnd_ = Skipping();
  target_ = 0;
  toSceneEnd_ = false;
  steps_ = 0;
  Rebase();
  MakeWaitingMoves();
}

// After a show, at rest for the next one (a loop's next round): a seek that ran past this one's
// end lands on that one's first refresh, where the show goes on.
void Timeline::Settle() {
  target_ = ranPastEnd_ ? 1 : 0;
  ranPastEnd_ = false;
  toSceneEnd_ = false;
  steps_ = 0;
  replaying_ = false;
  endKnown_ = false;
  aheadReached_ = 0;
  waiting_.clear();
  snapshots_.Clear();
}
