// The timeline over a host that stands for a viewer: at chosen refreshes it asks for a pause, a
// step, a seek or a scene, and it notes every refresh it would present. Whatever the viewer
// does, each refresh presented is the headless run's refresh of that number.
#include "show/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/refresh_hashes.h"
#include "tests/golden.h"

namespace {

using Action = std::function<void(Timeline&)>;
// Actions given at one moment, as a window reads the events that came together in one go.
using Moment = std::vector<Action>;

// A viewer at a window: actions when a refresh is presented, others while the show is held, and
// at the show's end, as the page takes them there. The actions of a moment are taken one after
// another, as a window takes its events; one that starts the show again unwinds before the rest,
// which wait, as in the window's queue of events, for the next refresh presented or the next hold.
class ViewerHost final : public Host {
 public:
  ViewerHost(Timeline& timeline, std::map<std::int64_t, Action> atRefresh,
             std::vector<Moment> whileHeld, Moment atEnd)
      : timeline_(timeline),
        atRefresh_(std::move(atRefresh)),
        whileHeld_(std::move(whileHeld)),
        atEnd_(std::move(atEnd)) {}

  void OpenScreen() override {}
  void CloseScreen() override {
    events_.insert(events_.end(), atEnd_.begin(), atEnd_.end());
    atEnd_.clear();
    TakeEvents();
  }
  void WaitUntil(ShowTime) override {
    // Held, the show looks ahead to its end, then the viewer takes its next moment; with none
    // left, it plays on.
    while (timeline_.Holding()) {
      timeline_.LookAhead(lookAhead);
      if (!events_.empty()) {
        TakeEvents();
      } else if (held_ < whileHeld_.size()) {
        const Moment& moment = whileHeld_[held_++];
        events_.insert(events_.end(), moment.begin(), moment.end());
      } else {
        timeline_.SetPaused(false);
      }
    }
    if (!timeline_.Skipping()) timeline_.LookAhead(lookAhead);
  }
  void Refresh(std::int64_t number, const Screen& screen) override {
    given.push_back(number);
    const bool shown = timeline_.OnRefresh(number);
    if (timeline_.LookingAhead() && number == aheadAt && aheadAction) {
      const Action action = std::move(aheadAction);
      aheadAction = nullptr;
      action(timeline_);
    }
    if (!shown) return;
    presented.push_back(number);
    hashes.push_back(HashScreen(screen));
    if (const auto action = atRefresh_.find(number); action != atRefresh_.end()) {
      events_.push_back(action->second);
      atRefresh_.erase(action);
    }
  }
  void PollEvents() override {
    // The viewer's action at a refresh comes as an event would, after the refresh.
    if (!timeline_.Skipping()) TakeEvents();
  }

  std::vector<std::int64_t> presented;
  std::vector<std::uint64_t> hashes;
  std::int64_t lookAhead = 0;       // refreshes to look ahead at every wait; 0: none
  std::vector<std::int64_t> given;  // every refresh given, presented or not
  // A control that comes while a look ahead passes this refresh.
  std::int64_t aheadAt = 0;
  Action aheadAction;

 private:
  void TakeEvents() {
    while (!events_.empty()) {
      const Action action = std::move(events_.front());
      events_.pop_front();
      action(timeline_);
    }
  }

  Timeline& timeline_;
  std::map<std::int64_t, Action> atRefresh_;
  std::vector<Moment> whileHeld_;
  Moment atEnd_;
  std::size_t held_ = 0;
  std::deque<Action> events_;
};

struct Viewing {
  int exitCode;
  std::vector<std::int64_t> presented;
  std::vector<std::uint64_t> hashes;
  std::vector<SceneRun> scenes;     // of the last run
  std::vector<std::int64_t> heard;  // the last refresh of each scene the observer heard
};

// A viewing of the seed (7 unless said) with these presses; of seed 7 without presses, every
// refresh presented is checked against the golden run.
Viewing View(std::map<std::int64_t, Action> atRefresh, std::vector<Moment> whileHeld = {},
             std::vector<ShowTime> keys = {}, Moment atEnd = {}, std::uint64_t seed = 7,
             std::int64_t lookAhead = 0) {
  const bool golden = keys.empty() && seed == 7;
  Timeline timeline;
  ViewerHost host(timeline, std::move(atRefresh), std::move(whileHeld), std::move(atEnd));
  host.lookAhead = lookAhead;
  ShowSetup setup;
  setup.host = &host;
  setup.seed = seed;
  setup.keys = std::move(keys);
  Viewing viewing;
  viewing.exitCode =
      timeline.Play(setup, [&](const SceneRun& scene) { viewing.heard.push_back(scene.last); });
  viewing.presented = host.presented;
  viewing.hashes = host.hashes;
  viewing.scenes = timeline.ScenesSoFar();
  for (std::size_t i = 0; golden && i < host.presented.size(); ++i) {
    const auto k = static_cast<std::size_t>(host.presented[i]);
    EXPECT_EQ(host.hashes[i], Golden()[k - 1]) << "refresh " << k << " presented as " << i + 1;
  }
  return viewing;
}

// The presented refreshes from the n-th on, n from 0.
std::vector<std::int64_t> From(const Viewing& viewing, std::size_t n, std::size_t count) {
  return {viewing.presented.begin() + n, viewing.presented.begin() + n + count};
}

std::size_t IndexOf(const Viewing& viewing, std::int64_t refresh, std::size_t after = 0) {
  for (std::size_t i = after; i < viewing.presented.size(); ++i) {
    if (viewing.presented[i] == refresh) return i;
  }
  return viewing.presented.size();
}

TEST(TimelineTest, PlayingThroughPresentsEveryRefreshOnce) {
  const Viewing viewing = View({});
  EXPECT_EQ(viewing.exitCode, 0);
  ASSERT_EQ(viewing.presented.size(), Golden().size());
  for (std::size_t i = 0; i < viewing.presented.size(); ++i) {
    EXPECT_EQ(viewing.presented[i], static_cast<std::int64_t>(i) + 1);
  }
}

TEST(TimelineTest, StepsAndSeeksLandOnTheRefreshesOfTheHeadlessRun) {
  const auto pause = [](Timeline& t) { t.SetPaused(true); };
  const auto step = [](Timeline& t) { t.StepForward(); };
  const auto back = [](Timeline& t) { t.StepBack(); };
  {
    SCOPED_TRACE("three steps forward and one back from a pause at 300");
    const Viewing v = View({{300, pause}}, {{step}, {step}, {step}, {back}});
    const std::size_t at = IndexOf(v, 300);
    EXPECT_EQ(From(v, at, 6), (std::vector<std::int64_t>{300, 301, 302, 303, 302, 303}));
  }
  {
    SCOPED_TRACE("a seek back from 1500 to 10 runs on from there");
    const Viewing v = View({{1500, [](Timeline& t) { t.SeekTo(10); }}});
    const std::size_t at = IndexOf(v, 1500);
    EXPECT_EQ(From(v, at, 4), (std::vector<std::int64_t>{1500, 10, 11, 12}));
    EXPECT_EQ(v.presented.size(), 1500 + Golden().size() - 9);
  }
  {
    SCOPED_TRACE("a seek forward skips in the same run");
    const Viewing v = View({{50, [](Timeline& t) { t.SeekTo(1200); }}});
    EXPECT_EQ(From(v, 49, 3), (std::vector<std::int64_t>{50, 1200, 1201}));
  }
  {
    SCOPED_TRACE("seconds back and forward");
    const Viewing v = View({{1000, [](Timeline& t) { t.SeekBy(10 * TimeUnitsPerSecond); }},
                            {1800, [](Timeline& t) { t.SeekBy(-5 * TimeUnitsPerSecond); }}});
    // 10 s are 700.9 refresh periods, 5 s 350.4.
    const std::size_t at = IndexOf(v, 1000);
    EXPECT_EQ(From(v, at, 2), (std::vector<std::int64_t>{1000, 1700}));
    const std::size_t later = IndexOf(v, 1800, at);
    EXPECT_EQ(From(v, later, 2), (std::vector<std::int64_t>{1800, 1450}));
  }
}

TEST(TimelineTest, SceneKeysLandOnTheFirstRefreshOfAScene) {
  const Viewing whole = View({});
  ASSERT_EQ(whole.scenes.size(), 9u);
  const SceneRun& reveal = whole.scenes[1];
  const SceneRun& slide = whole.scenes[2];
  {
    SCOPED_TRACE("next scene from the title");
    const Viewing v = View({{100, [](Timeline& t) { t.NextScene(); }}});
    EXPECT_EQ(From(v, 99, 2), (std::vector<std::int64_t>{100, reveal.first}));
  }
  {
    SCOPED_TRACE("previous scene: this one's start, or just after it the one before");
    const std::int64_t deep = slide.first + 100;
    const std::int64_t early = slide.first + 5;
    const Viewing v = View({{deep, [](Timeline& t) { t.PreviousScene(); }}});
    EXPECT_EQ(From(v, IndexOf(v, deep), 2), (std::vector<std::int64_t>{deep, slide.first}));
    const Viewing w = View({{early, [](Timeline& t) { t.PreviousScene(); }}});
    EXPECT_EQ(From(w, IndexOf(w, early), 2), (std::vector<std::int64_t>{early, reveal.first}));
  }
}

TEST(TimelineTest, APauseHoldsTheShowsTime) {
  int heldWaits = 0;
  const Viewing v = View({{200, [](Timeline& t) { t.SetPaused(true); }}}, {{[&](Timeline& t) {
                           ++heldWaits;
                           EXPECT_EQ(t.Shown(), 200);
                           EXPECT_EQ(ShowNow(), 200 * RefreshPeriod);
                           t.TogglePause();
                         }}});
  EXPECT_EQ(heldWaits, 1);
  EXPECT_EQ(v.presented.size(), Golden().size());
}

// Two moves given at one moment land where the same two given one after the other land: a move
// still on its way (a step to make, a seek to land) when the next comes is made first. Paused at
// 1063, in the slide (633 to 1096; the fade starts at 1097); each viewing stops at the hold after
// its moves.
TEST(TimelineTest, MovesGivenTogetherLandWhereMovesGivenApartLand) {
  const Action step = [](Timeline& t) { t.StepForward(); };
  const Action back = [](Timeline& t) { t.StepBack(); };
  const Action previous = [](Timeline& t) { t.PreviousScene(); };
  const Action next = [](Timeline& t) { t.NextScene(); };
  const Action earlier = [](Timeline& t) { t.SeekBy(-5 * TimeUnitsPerSecond); };  // 350 back
  const Action later = [](Timeline& t) { t.SeekBy(5 * TimeUnitsPerSecond); };     // 350 on
  const Action scrub = [](Timeline& t) { t.SeekTo(500); };
  const Action resume = [](Timeline& t) { t.SetPaused(false); };
  const Action stop = [](Timeline&) { StopShow(0); };
  struct Case {
    const char* keys;
    Action first;
    Action second;
    std::int64_t lands;  // where both land
  };
  const Case cases[] = {
      {"F6 Shift+F6", step, back, 1063}, {"F6 F6", step, step, 1065},
      {"F6 F7", step, previous, 633},    {"F6 F8", step, next, 1097},
      {"F6 F9", step, earlier, 714},     {"F6 F10", step, later, 1414},
      {"F6 scrubber", step, scrub, 500}, {"Shift+F6 F6", back, step, 1063},
      {"F8 Shift+F6", next, back, 1096}, {"F8 F8", next, next, 0},
      {"F8 F7", next, previous, 633},    {"F9 F6", earlier, step, 714},
      {"F10 F10", later, later, 1763},   {"F10 F7", later, previous, 0},
      {"scrubber F6", scrub, step, 501},
  };
  const auto pause = [](Timeline& t) { t.SetPaused(true); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Viewing apart = View({{1063, pause}}, {{c.first}, {c.second}, {stop}});
    const Viewing together = View({{1063, pause}}, {{c.first, c.second}, {stop}});
    ASSERT_GT(together.presented.size(), IndexOf(together, 1063) + 1);
    EXPECT_EQ(together.presented.back(), apart.presented.back());
    if (c.lands != 0) {
      EXPECT_EQ(together.presented.back(), c.lands);
    }
  }
  {
    SCOPED_TRACE("F6 F5: the step is made, then the show plays on from there");
    const Viewing apart = View({{1063, pause}}, {{step}, {resume}});
    const Viewing together = View({{1063, pause}}, {{step, resume}});
    EXPECT_EQ(together.presented, apart.presented);
  }
}

// A seek on that runs past the show's end lands on its last refresh: the timeline is at rest
// there, and a move from the end is made at once. At the end the viewer moves as the page lets
// it: a seek on, the next scene and a step change nothing; the scrubber's seek back lands.
TEST(TimelineTest, ASeekPastTheEndLandsOnTheLastRefresh) {
  const auto last = static_cast<std::int64_t>(Golden().size());
  const std::int64_t late = last - 100;  // in the finale
  const Action later = [](Timeline& t) { t.SeekBy(5 * TimeUnitsPerSecond); };
  const Action next = [](Timeline& t) { t.NextScene(); };
  const Action step = [](Timeline& t) { t.StepForward(); };
  const Action atRest = [last](Timeline& t) {
    EXPECT_FALSE(t.Skipping());
    EXPECT_EQ(t.Shown(), last);
  };
  const Moment atEnd = {atRest, later, next, step, atRest, [](Timeline& t) { t.SeekTo(1000); }};
  const std::pair<const char*, Action> cases[] = {
      {"F10", later},
      {"F8", next},
      {"paused, F8",
       [](Timeline& t) {
         t.SetPaused(true);
         t.NextScene();
       }},
      {"the scrubber past the end", [](Timeline& t) { t.SeekTo(99999); }},
  };
  for (const auto& [keys, move] : cases) {
    SCOPED_TRACE(keys);
    // The step at the end has paused the show: it holds on 1000.
    const Viewing v =
        View({{late, move}}, {{[](Timeline& t) { EXPECT_EQ(t.Shown(), 1000); }}}, {}, atEnd);
    EXPECT_EQ(From(v, IndexOf(v, late), 3), (std::vector<std::int64_t>{late, 1000, 1001}));
  }
}

// The last refresh of every scene.
std::vector<std::int64_t> Lasts(const Viewing& viewing) {
  std::vector<std::int64_t> lasts;
  for (const SceneRun& scene : viewing.scenes) lasts.push_back(scene.last);
  return lasts;
}

TEST(TimelineTest, ASeekBackKeepsTheKeysBeforeItAndAPressStartsANewLog) {
  const ShowTime second = TimeUnitsPerSecond;
  // A key at 2 s ends the title early; seeking back past it and playing on keeps it.
  const Viewing once = View({}, {}, {2 * second});
  EXPECT_LT(once.scenes[0].last, View({}).scenes[0].last);
  const Viewing keyed = View({{600, [](Timeline& t) { t.SeekTo(50); }}}, {}, {2 * second});
  EXPECT_EQ(Lasts(keyed), Lasts(once));
  for (std::size_t i = 0; i < keyed.presented.size(); ++i) {
    const auto k = static_cast<std::size_t>(keyed.presented[i]);
    ASSERT_EQ(keyed.hashes[i], once.hashes[k - 1]) << "refresh " << k;
  }
  EXPECT_EQ(KeyLog(), (std::vector<ShowTime>{2 * second}));
  // After a seek back a press starts a new log: the presses of the earlier pass after it are
  // gone. Refresh 700 is first presented after the seek back from 600.
  View(
      {{600, [](Timeline& t) { t.SeekTo(50); }}, {700, [](Timeline& t) { t.PressPersonKey(' '); }}},
      {}, {2 * second, 30 * second});
  EXPECT_EQ(KeyLog(), (std::vector<ShowTime>{2 * second, 700 * RefreshPeriod}));
  // Without a seek back a press joins the log; presses at refreshes one after another (a key
  // held down) come back each at its own time.
  const auto press = [](Timeline& t) { t.PressPersonKey(' '); };
  View({{100, press}, {101, press}, {102, press}, {104, press}}, {}, {2 * second});
  const ShowTime T = RefreshPeriod;
  EXPECT_EQ(KeyLog(), (std::vector<ShowTime>{100 * T, 101 * T, 102 * T, 104 * T, 2 * second}));
}

// A press while held after a seek back starts a new log at its time: the snapshots of the pass
// before that lie after it are of another log, so neither a seek back nor one forward may land
// from them.
TEST(TimelineTest, APressAfterASeekBackDropsTheSnapshotsAfterIt) {
  const ShowTime T = RefreshPeriod;
  const auto press = [](Timeline& t) { t.PressPersonKey(' '); };
  const Viewing v =
      View({{1800,
             [](Timeline& t) {
               t.SetPaused(true);
               t.SeekTo(100);
             }}},
           {{press}, {[](Timeline& t) { t.SeekTo(50); }}, {[](Timeline& t) { t.SeekTo(1700); }}},
           {1200 * T});
  EXPECT_EQ(KeyLog(), (std::vector<ShowTime>{100 * T}));
  const Viewing own = View({}, {}, {100 * T});
  const std::size_t pressed = IndexOf(v, 100, IndexOf(v, 1800));
  ASSERT_LT(pressed + 2, v.presented.size());
  EXPECT_EQ(From(v, pressed, 3), (std::vector<std::int64_t>{100, 50, 1700}));
  for (std::size_t i = pressed; i < v.presented.size(); ++i) {
    const auto k = static_cast<std::size_t>(v.presented[i]);
    ASSERT_EQ(v.hashes[i], own.hashes[k - 1]) << "refresh " << k << " presented as " << i + 1;
  }
}

// A saved state loaded: from then on the show is that of the state's seed and presses alone,
// whatever ran before, and the key log is the state's.
TEST(TimelineTest, ALoadedStatePlaysOnAsItsOwnSeedAndPresses) {
  const ShowTime second = TimeUnitsPerSecond;
  struct Case {
    const char* what;
    std::uint64_t seed;
    std::vector<ShowTime> keys;
    std::int64_t from;  // where the state is loaded
    std::int64_t at;    // the state's refresh
  };
  const Case cases[] = {
      {"back, another key log", 7, {2 * second}, 1500, 300},
      {"back, the same seed and a log that differs late", 7, {5 * second, 25 * second}, 2000, 1700},
      {"forward, another seed", 9, {}, 100, 1200},
      {"back to the start, the seed before", 7, {}, 900, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Viewing own = View({}, {}, c.keys, {}, c.seed);
    const Viewing v = View({{c.from, [&c](Timeline& t) { t.GoToState(c.seed, c.keys, c.at); }}}, {},
                           {5 * second});
    const std::size_t at = IndexOf(v, c.from);
    ASSERT_EQ(v.presented.at(at + 1), c.at);
    EXPECT_EQ(v.presented.size(), at + 1 + own.presented.size() - (c.at - 1));
    for (std::size_t i = at + 1; i < v.presented.size(); ++i) {
      const auto k = static_cast<std::size_t>(v.presented[i]);
      ASSERT_EQ(v.hashes[i], own.hashes[k - 1]) << "refresh " << k;
    }
    EXPECT_EQ(KeyLog(), c.keys);
  }
}

// Looking ahead at every wait, the viewer sees what it sees without: every refresh once, each the
// headless run's, its presses where it made them; and soon the snapshots reach the show's end, so
// that a seek forward there lands from one.
TEST(TimelineTest, LookingAheadChangesNothingSeenAndReachesTheEnd) {
  const auto last = static_cast<std::int64_t>(Golden().size());
  std::int64_t furthest = 0;
  const Action look = [&](Timeline& t) {
    const Snapshots& kept = t.SnapshotsKept();
    furthest = kept.Count() == 0 ? 0 : kept.At(kept.Count() - 1).refresh;
  };
  const Viewing ahead = View({{200, look}}, {}, {}, {}, 7, 120);
  ASSERT_EQ(ahead.presented.size(), Golden().size());
  for (std::size_t i = 0; i < ahead.presented.size(); ++i) {
    EXPECT_EQ(ahead.presented[i], static_cast<std::int64_t>(i) + 1);
  }
  EXPECT_GT(furthest, last - Snapshots::Spacing - 200);
  EXPECT_EQ(ahead.heard, Lasts(ahead));
  // Presses, a pause and seeks back and forward among the looks ahead.
  const ShowTime second = TimeUnitsPerSecond;
  const auto press = [](Timeline& t) { t.PressPersonKey(' '); };
  const std::map<std::int64_t, Action> moves = {
      {100, press},
      {150, [](Timeline& t) { t.SeekTo(2400); }},
      {2450, [](Timeline& t) { t.SeekTo(90); }},
      {400, press},
      {420, [](Timeline& t) { t.SetPaused(true); }},
  };
  const std::vector<Moment> held = {{[](Timeline& t) { t.StepForward(); }},
                                    {[](Timeline& t) { t.SetPaused(false); }}};
  const Viewing plain = View(moves, held, {30 * second});
  const std::vector<ShowTime> plainLog = KeyLog();
  const Viewing looking = View(moves, held, {30 * second}, {}, 7, 120);
  EXPECT_EQ(looking.presented, plain.presented);
  EXPECT_EQ(looking.hashes, plain.hashes);
  EXPECT_EQ(Lasts(looking), Lasts(plain));
  // After the seek back the observer hears each scene once, as without looking ahead.
  const std::vector<std::int64_t> again(plain.heard.end() - 9, plain.heard.end());
  EXPECT_EQ(std::vector<std::int64_t>(looking.heard.end() - 9, looking.heard.end()), again);
  EXPECT_EQ(KeyLog(), plainLog);
}

// A seek asked for while a look ahead runs on cuts it short: the show comes back to the refresh
// held on the screen and makes the seek from there, and the next look ahead goes on from where
// this one stopped.
TEST(TimelineTest, AMoveAskedWhileLookingAheadCutsItShort) {
  Timeline timeline;
  ViewerHost* viewer = nullptr;
  // Held on 300, the show looks ahead from there.
  const Action pause = [&viewer](Timeline& t) {
    t.SetPaused(true);
    viewer->lookAhead = 120;
  };
  ViewerHost host(timeline, {{300, pause}}, {}, {});
  viewer = &host;
  host.aheadAt = 350;
  host.aheadAction = [](Timeline& t) { t.SeekTo(1000); };
  ShowSetup setup;
  setup.host = &host;
  setup.seed = 7;
  ASSERT_EQ(timeline.Play(setup, [](const SceneRun&) {}), 0);
  ASSERT_GE(host.presented.size(), 302u);
  EXPECT_EQ(host.presented[299], 300);
  EXPECT_EQ(host.presented[300], 1000);
  EXPECT_EQ(host.hashes[300], Golden()[999]);
  // The way out stopped on 350: the next refresh given is the way back's.
  const auto cut = std::find(host.given.begin(), host.given.end(), 350);
  ASSERT_NE(cut, host.given.end());
  EXPECT_LE(*(cut + 1), 300);
}

}  // namespace
