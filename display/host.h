// The host under the display layer: a screen shown at every refresh, a clock and key presses.
// Three hosts implement it, the window (hosts/window_host.cpp), the headless one
// (hosts/headless_host.cpp) and the web page (hosts/web_host.cpp); the display layer calls them,
// and the program picks one at start-up.
#pragma once

#include <cstdint>
#include <string>

// The show's clock counts in units of 1/125,875,000 s, so that a refresh period of mode 13h,
// 800 × 449 dots at 25.175 MHz = 1796/125875 s, and a millisecond are both whole numbers.
using ShowTime = std::int64_t;
constexpr ShowTime TimeUnitsPerSecond = 125'875'000;
constexpr ShowTime TimeUnitsPerMs = TimeUnitsPerSecond / 1000;
constexpr ShowTime RefreshPeriod = 1796 * 1000;

// What a refresh shows: the 64,000 indices of DisplayPage and the 256 DAC entries (r, g, b of
// 6 bits each).
struct Screen {
  const std::uint8_t* pixels;
  const std::uint8_t* palette;
};

class Host {
 public:
  virtual ~Host() = default;
  // Called by SetGraphicsMode: the screen appears (the window opens).
  virtual void OpenScreen() = 0;
  // Called by SetTextMode: back to the console (the window closes).
  virtual void CloseScreen() = 0;
  // Paces the show: returns when the show's time may be `when` (show time since OpenScreen). The
  // window and the page sleep until the wall time that belongs to it; the headless host returns
  // at once. The show's time is the machine's own, so a host that wakes late changes nothing.
  virtual void WaitUntil(ShowTime when) = 0;
  // A refresh at its tick: latches the screen as it stands now and shows it.
  virtual void Refresh(std::int64_t number, const Screen& screen) = 0;
  // Hands the events that arrived to the show: PressKey for keys, StopShow for a closed window.
  virtual void PollEvents() = 0;
};

// Something that sees every refresh as well: the PNG frames, a recording. An output keeps one
// rule: nothing of it stands under its name until it is complete, and once it has failed it stays
// failed. (The outputs' files are written through output/output_file.h, which keeps it.) Each
// problem is said once, by the one who runs the show: where OnRefresh fails, at once, and the
// show then stops; where Finish fails, after it.
class RefreshSink {
 public:
  // An output neither finished nor abandoned is abandoned.
  virtual ~RefreshSink() = default;
  // False when the output failed; Problem() then says why.
  virtual bool OnRefresh(std::int64_t number, const Screen& screen) = 0;
  // Completes the output and puts it under its name. False whenever the output failed, now or at
  // any refresh before; nothing of it is left then, and Problem() says why.
  virtual bool Finish() = 0;
  // The run failed: nothing this run wrote is left under the output's name, whether it was
  // finished or not. An output that writes no file has nothing to do.
  virtual void Abandon() {}
  // Why the output failed, in one line; empty while it has not.
  virtual std::string Problem() const = 0;
};
