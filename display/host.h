// The host under the display layer: a screen shown at every refresh, a clock and key presses.
// Three hosts implement it, the window (window_host.cpp), the headless one (headless_host.cpp)
// and the web page (web_host.cpp); the display layer calls them, and frame/ picks one at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A 6-bit DAC component as 8 bits on a modern screen; every image the program writes uses it.
constexpr std::uint8_t ExpandComponent(std::uint8_t c) {
  return (c * 255 + 31) / 63;
}

class Host {
 public:
  virtual ~Host() = default;
  // Called by SetGraphicsMode: the screen appears (the window opens).
  virtual void OpenScreen() = 0;
  // Called by SetTextMode: back to the console (the window closes).
  virtual void CloseScreen() = 0;
  // The host's monotonic clock.
  virtual ShowTime Now() = 0;
  // Returns once Now() has reached `when`: the window sleeps, the headless host moves its clock.
  virtual void WaitUntil(ShowTime when) = 0;
  // A refresh at its tick: latches the screen as it stands now and shows it.
  virtual void Refresh(std::int64_t number, const Screen& screen) = 0;
  // Hands the events that arrived to the show: PressKey for keys, EndProgram for a closed window.
  virtual void PollEvents() = 0;
};

// Something that sees every refresh as well: the PNG frames, a recording.
class RefreshSink {
 public:
  virtual ~RefreshSink() = default;
  // False when the output failed; Problem() then says why.
  virtual bool OnRefresh(std::int64_t number, const Screen& screen) = 0;
  // Completes the output; false when that failed.
  virtual bool Finish() = 0;
  virtual std::string Problem() const = 0;
};

std::unique_ptr<Host> MakeHeadlessHost();
// The web page (emscripten builds only); with `virtualTime` its clock runs as the headless one.
std::unique_ptr<Host> MakeWebHost(bool virtualTime);

// Set-up by the program, before InitDisplayLayer.
void UseHost(Host* host);
void AddRefreshSink(RefreshSink* sink);
// Key presses (code 32) at these show times, in increasing order.
void SetKeyScript(std::vector<ShowTime> times);
// Headless, key presses come only from the script: Ctrl+C in the terminal then presses nothing
// (it still never ends the show).
void SetBreakKeyPresses(bool pressing);
void SetRandomSeed(std::uint64_t seed);

// A key press from the host; dropped when the 16-code queue is full.
void PressKey(std::uint8_t code);
// The number of the last refresh (0 before the first).
std::int64_t RefreshCount();
// The show's clock: time since SetGraphicsMode.
ShowTime ShowNow();
// Finishes every output, then ends the process with this exit code (1 if an output failed).
[[noreturn]] void EndProgram(int exitCode);
