// The hot keys of the hosts that a person watches (the window, the page): one table, from which
// the window's and the page's bindings, the window's keys' box, the page's key panel and --help's
// list are made. The hot keys never reach the show.
#pragma once

#include <string>
#include <vector>

#include "display/host.h"
#include "show/timeline.h"

// What a hot key does: a move of the timeline, or one of the host's own.
enum class HostKey {
  None,
  ToggleFullscreen,
  Screenshot,
  Quit,
  // The overlays
  ShowKeys,
  ShowInfo,
  // The timeline
  TogglePause,
  StepForward,
  StepBack,
  PreviousScene,
  NextScene,
  Slower,
  Faster,
  SeekBack,
  SeekForward,
};

enum class KeyModifier { None, Shift, Alt, Ctrl };

struct HotKey {
  // As the lists write the key and a browser's KeyboardEvent.key names it: "F6", "Pause",
  // "Enter"; a letter in capitals, "Q".
  const char* key;
  KeyModifier modifier;
  HostKey action;
};

// A line of the lists: keys that go together, and what they do.
struct HotKeyLine {
  std::vector<HotKey> keys;
  std::string help;
};

// The hot keys, in the order of the lists.
const std::vector<HotKeyLine>& HotKeyLines();
// What the keys that are not hot do, as the lists end: the show's own keys.
constexpr const char* OtherKeys = "other keys";
constexpr const char* OtherKeysHelp = "shorten the title, ripple, erosion";
// And the window's one use of the mouse, listed after the keys: its scrubber, a position bar along
// the bottom of the picture while the info box is shown.
constexpr const char* MouseDrag = "mouse drag";
constexpr const char* MouseDragHelp = "along the bottom with F2: seek";

// "Shift+F6".
std::string KeyLabel(const HotKey& key);
// "F5, Pause".
std::string KeysLabel(const std::vector<HotKey>& keys);
// The action's name as the page knows it: "StepBack".
const char* ActionName(HostKey action);

// The seek keys' step.
constexpr ShowTime SeekStep = 5 * TimeUnitsPerSecond;

// Makes the timeline's move for a hot key; false for a host's own key, which moves nothing.
bool MoveTimeline(HostKey action, Timeline& timeline);
