// The libretro core's host: the show's thread and the turns it takes with the frontend's.
#include "hosts/libretro_host.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>

#include "display/setup.h"
#include "output/colours.h"

namespace {

// 0x00RRGGBB, the frontend's XRGB8888; the unused byte set, for frontends that read it as alpha.
constexpr PixelLayout Xrgb{16, 8, 0, 0xFF000000u};

// The display layer takes Ctrl+C and the end signals for the show, as a program's own; in a core
// they stay the frontend's, whose handlers come back each time the show opens its screen.
constexpr int FrontendSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction FrontendActions[std::size(FrontendSignals)];

}  // namespace

CoreShow::CoreShow(ShowSetup content)
    : content_(std::move(content)),
      pixels_(64000),
      screen_(ScreenBytes),
      latchedScreen_(ScreenBytes) {
  for (std::size_t i = 0; i < std::size(FrontendSignals); ++i) {
    sigaction(FrontendSignals[i], nullptr, &FrontendActions[i]);
  }
  thread_ = std::thread([this] { Loop(); });
}

CoreShow::~CoreShow() {
  Give(Order::Quit);
  thread_.join();
}

void CoreShow::Start(std::uint64_t seed) {
  asked_.seed = seed;
  Give(Order::Start);
}

bool CoreShow::Run(bool pressed) {
  pressed_ = pressed;
  Give(Order::Run);
  return !ended_;
}

bool CoreShow::Load(const CoreState& state) {
  asked_ = state;
  Give(Order::Load);
  return !ended_ && (unshown_ ? latched_ - 1 : presented_) == state.refresh;
}

CoreState CoreShow::Save() const {
  return {seed_, unshown_ ? latched_ - 1 : presented_, presses_};
}

std::vector<ShowTime> CoreShow::KeyLog() const {
  std::vector<ShowTime> pressed;
  for (const std::int64_t refresh : presses_) pressed.push_back(refresh * RefreshPeriod);
  std::vector<ShowTime> log;
  std::merge(content_.keys.begin(), content_.keys.end(), pressed.begin(), pressed.end(),
             std::back_inserter(log));
  log.erase(std::unique(log.begin(), log.end()), log.end());
  return log;
}

void CoreShow::OpenScreen() {
  for (std::size_t i = 0; i < std::size(FrontendSignals); ++i) {
    sigaction(FrontendSignals[i], &FrontendActions[i], nullptr);
  }
}

void CoreShow::Refresh(std::int64_t number, const Screen& screen) {
  timeline_->OnRefresh(number);
  latched_ = number;
  if (timeline_->Skipping()) return;
  std::memcpy(latchedScreen_.data(), screen.pixels, 64000);
  std::memcpy(latchedScreen_.data() + 64000, screen.palette, 768);
}

// A refresh that a seek or a load passes over is neither presented nor a turn of the frontend's.
void CoreShow::PollEvents() {
  if (timeline_->Skipping()) return;
  if (landing_ != 0) {
    landing_ = 0;
    unshown_ = !landShown_;
    if (landShown_) Present();
  } else {
    if (pressPending_) Press();
    Present();
  }
  while (Obey()) {
  }
}

// The frontend's turn, and then its order at this refresh: true when it was followed here and
// the turn goes back at once, false when the show runs on to the next refresh. A start and a load
// play the show again, unwinding from here.
bool CoreShow::Obey() {
  Yield();
  switch (order_) {
    case Order::Run:
      pressPending_ = pressed_;
      if (!unshown_) return false;
      if (pressPending_) Press();
      Present();
      return true;
    case Order::Start:
      seed_ = asked_.seed;
      presses_.clear();
      landing_ = 1;
      landShown_ = false;
      timeline_->GoToState(seed_, content_.keys, 1);
      break;
    case Order::Load:
      seed_ = asked_.seed;
      presses_ = asked_.presses;
      landing_ = std::max<std::int64_t>(asked_.refresh, 1);
      landShown_ = asked_.refresh >= 1;
      timeline_->GoToState(seed_, KeyLog(), landing_);
      break;
    case Order::Quit:
    case Order::None:
      break;
  }
  StopShow(0);
}

// Into the machine's key queue itself, not through the timeline, which takes a press after a
// seek back as a new key log from there: after a load the content's scripted presses still
// ahead must stay, so that a run with loads (rewind, run-ahead) is the run without them.
void CoreShow::Press() {
  pressPending_ = false;
  if (presses_.size() == MostPresses) return;
  presses_.push_back(latched_);
  PressKey(32);
}

void CoreShow::Present() {
  std::uint32_t colours[256];
  PackColours(latchedScreen_.data() + 64000, Xrgb, colours);
  for (int i = 0; i < 64000; ++i) pixels_[i] = colours[latchedScreen_[i]];
  screen_ = latchedScreen_;
  presented_ = latched_;
  unshown_ = false;
}

void CoreShow::Give(Order order) {
  std::unique_lock<std::mutex> lock(mutex_);
  order_ = order;
  showsTurn_ = true;
  turn_.notify_all();
  turn_.wait(lock, [this] { return !showsTurn_; });
}

void CoreShow::Yield() {
  std::unique_lock<std::mutex> lock(mutex_);
  showsTurn_ = false;
  turn_.notify_all();
  turn_.wait(lock, [this] { return showsTurn_; });
}

// Between shows (before the first, after one ended) the orders are followed here; within one, at
// its refreshes.
void CoreShow::Loop() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [this] { return showsTurn_; });
  }
  for (;;) {
    switch (order_) {
      case Order::Start:
        seed_ = asked_.seed;
        presses_.clear();
        PlayRound(content_.keys, 1, false);
        break;
      case Order::Load:
        seed_ = asked_.seed;
        presses_ = asked_.presses;
        PlayRound(KeyLog(), std::max<std::int64_t>(asked_.refresh, 1), asked_.refresh >= 1);
        break;
      case Order::Run:
      case Order::None:
        ended_ = true;
        Yield();
        break;
      case Order::Quit: {
        std::lock_guard<std::mutex> lock(mutex_);
        showsTurn_ = false;
        turn_.notify_all();
        return;
      }
    }
  }
}

// A show of the seed with these keys, landing on `refresh`, on a timeline of its own; it returns
// when the show has ended (and then hands the turn back) or was told to quit.
void CoreShow::PlayRound(std::vector<ShowTime> keys, std::int64_t refresh, bool presented) {
  ended_ = false;
  timeline_ = std::make_unique<Timeline>();
  if (refresh > 1) timeline_->SeekTo(refresh);
  landing_ = refresh;
  landShown_ = presented;
  ShowSetup setup = content_;
  setup.host = this;
  setup.seed = seed_;
  setup.keys = std::move(keys);
  setup.breakKeyPresses = false;
  timeline_->Play(std::move(setup), [](const SceneRun&) {});
  if (order_ == Order::Quit) return;
  ended_ = true;
  Yield();
}
