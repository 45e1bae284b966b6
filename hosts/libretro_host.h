// The libretro core's host: the show on a thread of its own, which the frontend's calls move on one
// refresh at a time. The show waits for the retrace as it always does; at each refresh the host
// latches the screen and hands the turn back, so that a Run presents exactly the next refresh.
// Only one of the two threads runs at a time, and each order is followed before the call returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "display/host.h"
#include "show/show.h"
#include "show/timeline.h"

// What a saved state holds: the seed, the refresh presented and the refreshes at which the person
// pressed a key, in increasing order. With the content's key script this is the whole run.
struct CoreState {
  std::uint64_t seed = 0;
  std::int64_t refresh = 0;
  std::vector<std::int64_t> presses;
};

class CoreShow final : public Host {
 public:
  // The content's set-up: its key script and heap (the seed comes with each start).
  explicit CoreShow(ShowSetup content);
  ~CoreShow() override;
  CoreShow(const CoreShow&) = delete;
  CoreShow& operator=(const CoreShow&) = delete;

  // A show of `seed` from its start, without presses: the next Run presents its refresh 1.
  void Start(std::uint64_t seed);
  // Presents the next refresh, with a key press at it where `pressed`. False when the show has
  // ended instead: the last refresh stays presented.
  bool Run(bool pressed);
  // The show at the state's refresh, presented: the next Run presents the one after it (a state
  // of refresh 0, saved before a show's first Run, lands before its refresh 1). False when the
  // show ends before it.
  bool Load(const CoreState& state);
  CoreState Save() const;

  // The refresh presented: its number, its 32-bit pixels (0x00RRGGBB, in the colours of every
  // image the program writes) and, for memory viewers, its 64,000 indices and its DAC.
  std::int64_t Presented() const { return presented_; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint8_t* ScreenMemory() { return screen_.data(); }
  static constexpr std::size_t ScreenBytes = 64000 + 768;
  std::uint64_t Seed() const { return seed_; }
  // The run's key log as --keys takes it: the content's script and the person's presses.
  std::vector<ShowTime> KeyLog() const;
  // A run keeps at most this many presses; a press beyond them is not given to the show, so that
  // a saved state always holds the whole run. A press takes a refresh of its own and the longest
  // show has 2681, so no run comes near it.
  static constexpr std::size_t MostPresses = 4096;

  void OpenScreen() override;
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t number, const Screen& screen) override;
  void PollEvents() override;

 private:
  enum class Order { None, Run, Start, Load, Quit };

  void Give(Order order);
  void Yield();
  void Loop();
  void PlayRound(std::vector<ShowTime> keys, std::int64_t refresh, bool presented);
  bool Obey();
  void Press();
  void Present();

  const ShowSetup content_;
  std::unique_ptr<Timeline> timeline_;

  // The hand-over: the one whose turn it is runs, the other waits.
  std::mutex mutex_;
  std::condition_variable turn_;
  bool showsTurn_ = false;
  Order order_ = Order::None;
  bool pressed_ = false;  // the Run's press
  CoreState asked_;       // the Load's state, or the Start's seed

  // Owned by whoever has the turn.
  std::uint64_t seed_ = 0;
  std::vector<std::int64_t> presses_;
  std::int64_t latched_ = 0;    // the last refresh latched
  std::int64_t presented_ = 0;  // the refresh presented
  std::int64_t landing_ = 0;    // a start or a load lands on this refresh
  bool landShown_ = false;      // which is presented there (a load) or by the next Run (a start)
  bool unshown_ = false;        // the latched refresh waits for the next Run
  bool pressPending_ = false;   // the Run on its way presses at the refresh it presents
  bool ended_ = false;          // the show has ended: its last refresh stays
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> screen_;
  std::vector<std::uint8_t> latchedScreen_;

  std::thread thread_;
};
