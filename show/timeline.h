// The timeline: the show played, paused, stepped, slowed, sped up and sought, exactly. A seed and
// a key log decide every refresh, so a seek back puts the machine back as it stood at the latest
// snapshot before the refresh asked for (show/snapshots.h), or starts the show again where there
// is none, and runs it from there, unseen and unpaced; a seek forward runs on the same way, or
// from a snapshot ahead. Hosts that
// play in real time (the window, the page) ask it how to pace and what to show; the program runs
// the show through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/host.h"
#include "show/show.h"
#include "show/snapshots.h"

// Seconds as the command line writes them (--keys, --from), fewest decimals first, such that the
// command line reads back exactly `time`: a key log printed this way replays exactly.
std::string FormatSeconds(ShowTime time);
// A key log as --keys takes it: its times so written, comma-separated ("2,10.5"); empty for none.
std::string FormatKeyLog(const std::vector<ShowTime>& keys);

// The speeds of slow motion and fast play, slowest first; 1 is the show's own.
constexpr double TimelineSpeeds[] = {0.25, 0.5, 1, 2, 4};

class Timeline {
 public:
  // Runs the show with `setup` until it ends or stops otherwise, as often as seeks start it
  // again (from a snapshot or from refresh 1); the observer hears of each scene that ends in every
  // run, which from a snapshot begins at the snapshot's scene. The exit code of the last run. It
  // leaves the timeline at rest for a show after it (a loop's next round): no seek, step, replay
  // or snapshot carries over, while the pause and the speed, which are the viewer's, stay; a seek
  // that ran past the show's end lands on the next show's first refresh.
  int Play(ShowSetup setup, const SceneObserver& observer);

  // ---- Transport: what the viewer asks for (the window's hot keys, the page's controls) ----
  // A move asked for while another is on its way (a step still to make, a seek still to land) is
  // made once that one has landed: moves given together add up as moves given apart. A seek
  // forward that runs past the show's end lands on its last refresh.
  void TogglePause();
  void SetPaused(bool paused);
  void StepForward();  // one refresh on, then paused
  void StepBack();     // one refresh back, paused
  void NextScene();    // to the first refresh of the next scene
  // To the first refresh of this scene, or of the one before where this one has just begun.
  void PreviousScene();
  void SeekBy(ShowTime delta);
  // Exactly to refresh `refresh` (at least 1), paused or playing as before.
  void SeekTo(std::int64_t refresh);
  void Slower();
  void Faster();
  // The show of `seed` with exactly the presses of `keys` (none after `refresh`'s time), at
  // refresh `refresh`: a saved state loaded. The moves on their way are dropped; the show starts
  // again with this seed and log, unseen up to that refresh, and plays on from there, paused or
  // playing as before. Called while the show runs, as the other moves are.
  void GoToState(std::uint64_t seed, std::vector<ShowTime> keys, std::int64_t refresh);
  // The display's own pace (one refresh a vblank) runs the show at this share of its speed.
  void SetPaceFactor(double factor);
  // Seeks back and steps back start the show again, which its outputs must not see: with outputs
  // only the forward moves work.
  void AllowRestarts(bool allowed) { restartsAllowed_ = allowed; }
  bool RestartsAllowed() const { return restartsAllowed_; }

  // ---- What a host asks while the show runs ----
  // Refreshes now are given without being waited for or presented: a seek on its way.
  bool Skipping() const;
  // The show is held at this moment: paused, with no step to make.
  bool Holding() const;
  // Every move asked for has been made: no step still to make, no seek still to land.
  bool AtRest() const { return !Moving(); }
  // At every refresh, before the host presents it; whether it is presented: not while a seek is
  // on its way, nor where a look ahead comes back, on the refresh already on the screen.
  bool OnRefresh(std::int64_t number);
  // The wall time (in show time units of the host's clock) at which the show's time reaches
  // `show`, for a host whose clock reads `wallNow`; paused, slowed or sped up as asked. A host far
  // behind, or coming back from a pause or a seek, starts the schedule afresh from now.
  ShowTime WallTimeFor(ShowTime show, ShowTime wallNow);
  // A key press from a person, at a refresh: after a seek back, it starts a new key log there.
  void PressPersonKey(std::uint8_t code);
  // Before the wait for the next refresh, with time to spare, or while the show is held: where
  // the show has not yet been with this key log, it runs on unseen for `refreshes` more from its
  // furthest snapshot, taking snapshots on the way, then comes back, unseen, to the refresh on the
  // screen, and the wait goes on in the same schedule; so a seek forward lands from a snapshot
  // too. A move asked for on the way out cuts it short there. Nothing while a move is on its way,
  // with outputs, on a heap smaller than the show's own, or once a run has reached the end with
  // this log.
  void LookAhead(std::int64_t refreshes);
  // Whether a look ahead would run now: a host that holds the show naps on without end otherwise.
  bool CanLookAhead() const;
  // On the way ahead or back from there: the screen opened again is the one on the page.
  bool LookingAhead() const { return ahead_ != Ahead::None; }
  // The furthest refresh the show has been to with this key log, up to which seeks land from a
  // snapshot: the show's last once a run has reached its end.
  std::int64_t KnownUpTo() const { return aheadReached_; }

  // ---- What the overlays and the page show ----
  std::int64_t Shown() const { return shown_; }  // the refresh on the screen
  // The speed asked for times the pace's share: what the show's time runs at against the wall.
  double Speed() const { return TimelineSpeeds[speed_] * pace_; }
  bool Paused() const { return paused_; }
  std::uint64_t Seed() const { return seed_; }
  // The scene the shown refresh belongs to, by its operation's name and its short name.
  const SceneName& SceneShown() const;
  // The scenes of this run so far, each once it ended.
  const std::vector<SceneRun>& ScenesSoFar() const { return scenes_; }
  // The snapshots of the show playing, for the figures; none once Play has returned.
  Snapshots& SnapshotsKept() { return snapshots_; }

 private:
  enum class Move {
    Pause,
    Resume,
    TogglePause,
    StepForward,
    StepBack,
    NextScene,
    PreviousScene,
    SeekBy,
    SeekTo
  };
  struct AskedMove {
    Move move;
    std::int64_t refresh;  // SeekTo's refresh; SeekBy's refreshes on (or back, below 0)
  };

  // A move is on its way: a step still to make, or a seek still to land (a look ahead's too).
  bool Moving() const { return steps_ > 0 || Skipping() || ahead_ != Ahead::None; }
  void Ask(Move move, std::int64_t refresh = 0);
  void Make(const AskedMove& asked);
  void MakeWaitingMoves();
  void GoTo(std::int64_t refresh);
  bool SnapshotAhead(std::int64_t refresh);
  void Restart(std::int64_t target);
  int PlayOnce(ShowSetup setup, const Snapshot* from, const SceneObserver& observer);
  void OnSceneEnded(const SceneRun& scene);
  void OnShowEnded();
  void Settle();
  void Rebase() { rebase_ = true; }
  void ComeBackFromAhead();
  void CutLookAhead();

  // Looking ahead: on the way out to the refreshes not played yet, and back to the next one.
  enum class Ahead { None, Out, Back };

  bool paused_ = false;
  int steps_ = 0;    // refreshes still to give before holding again
  int speed_ = 2;    // index in TimelineSpeeds
  double pace_ = 1;  // the share of its speed the display's pace gives the show
  std::int64_t shown_ = 0;
  std::int64_t target_ = 0;         // skipping until this refresh is given; 0: not skipping
  bool toSceneEnd_ = false;         // skipping until the scene now on the screen has ended
  std::int64_t restartAt_ = 0;      // the show must start again and skip to here; 0: no restart
  bool replaying_ = false;          // this run replays a key log past a seek back
  bool ended_ = false;              // the show of this run has ended: its last refresh is shown
  bool ranPastEnd_ = false;         // a seek was on its way when the show ended
  std::vector<AskedMove> waiting_;  // the moves asked for while another was on its way
  bool restartsAllowed_ = true;
  bool rebase_ = true;        // the next wait starts the schedule afresh
  bool stateLoaded_ = false;  // the next run is GoToState's
  ShowTime baseShow_ = 0;     // the show time ...
  ShowTime baseWall_ = 0;     // ... at this wall time
  std::uint64_t seed_ = 0;
  std::vector<ShowTime> stateKeys_;  // the key log of the state GoToState loads
  std::vector<SceneRun> scenes_;
  Snapshots snapshots_;
  std::int64_t aheadBack_ = 0;  // looking ahead: the refresh it comes back to
  std::int64_t aheadReached_ =
      0;                        // the furthest refresh reached, or looked ahead to, with this log
  std::int64_t lastHeard_ = 0;  // the last refresh of the last scene the observer heard
  Ahead ahead_ = Ahead::None;
  bool aheadReplaying_ = false;  // replaying_ before it
  bool endKnown_ = false;        // a run has reached the show's end with this key log, there
  bool fullHeap_ = true;         // the show has its own heap: it never runs out
};
