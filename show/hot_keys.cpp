// The hot keys' table and the timeline's moves it names.
#include "show/hot_keys.h"

#include <iterator>

namespace {

using enum KeyModifier;

// Derived from SeekStep, the same constant MoveTimeline seeks by, so the help text follows when
// the step is changed.
std::string SeekHelp() {
  return std::to_string(SeekStep / TimeUnitsPerSecond) + " s back, on";
}

}  // namespace

const std::vector<HotKeyLine>& HotKeyLines() {
  // Built once, on the first call, so the returned reference stays valid for later callers. Where
  // a row holds two opposite keys, their order must match the words: F7 goes with "scene back", F8
  // with "on".
  static const std::vector<HotKeyLine> lines = {
      {{{"F1", None, HostKey::ShowKeys}}, "these keys"},
      {{{"F2", None, HostKey::ShowInfo}}, "scene, time, palette"},
      {{{"F5", None, HostKey::TogglePause}, {"Pause", None, HostKey::TogglePause}},
       "pause and play"},
      {{{"F6", None, HostKey::StepForward}}, "one refresh on"},
      {{{"F6", Shift, HostKey::StepBack}}, "one refresh back"},
      {{{"F7", None, HostKey::PreviousScene}, {"F8", None, HostKey::NextScene}}, "scene back, on"},
      {{{"F3", None, HostKey::Slower}, {"F4", None, HostKey::Faster}}, "slower, faster"},
      {{{"F9", None, HostKey::SeekBack}, {"F10", None, HostKey::SeekForward}}, SeekHelp()},
      {{{"Enter", Alt, HostKey::ToggleFullscreen}, {"F11", None, HostKey::ToggleFullscreen}},
       "full screen"},
      {{{"F12", None, HostKey::Screenshot}}, "screenshot"},
      {{{"Q", Ctrl, HostKey::Quit}}, "quit"},
  };
  return lines;
}

std::string KeyLabel(const HotKey& key) {
  // Indexed by the modifier's numeric value, so the order here must follow KeyModifier. F6 with
  // Shift becomes "Shift+F6", with None plain "F6".
  constexpr const char* prefixes[] = {"", "Shift+", "Alt+", "Ctrl+"};
  return prefixes[static_cast<int>(key.modifier)] + std::string(key.key);
}

std::string KeysLabel(const std::vector<HotKey>& keys) {
  std::string label;
  // The label is empty only before the first key, so the comma falls between keys: "F7, F8". An
  // empty list gives an empty string.
  for (const HotKey& key : keys) label += (label.empty() ? "" : ", ") + KeyLabel(key);
  return label;
}

const char* ActionName(HostKey action) {
  constexpr const char* names[] = {"None",     "ToggleFullscreen", "Screenshot",  "Quit",
                                   "ShowKeys", "ShowInfo",         "TogglePause", "StepForward",
                                   "StepBack", "PreviousScene",    "NextScene",   "Slower",
                                   "Faster",   "SeekBack",         "SeekForward"};
  // Catches an action added before SeekForward without a name; it compares only the count, so two
  // swapped names would still compile.
  static_assert(std::size(names) == static_cast<std::size_t>(HostKey::SeekForward) + 1);
  return names[static_cast<int>(action)];
}

// Returns true when the action was a timeline move and has been carried out. For other actions,
// such as Quit or Screenshot, it returns false and leaves the timeline untouched.
bool MoveTimeline(HostKey action, Timeline& timeline) {
  switch (action) {
    case HostKey::TogglePause:
      timeline.TogglePause();
      return true;
    case HostKey::StepForward:
      timeline.StepForward();
      return true;
    case HostKey::StepBack:
      timeline.StepBack();
      return true;
    case HostKey::PreviousScene:
      timeline.PreviousScene();
      return true;
    case HostKey::NextScene:
      timeline.NextScene();
      return true;
    case HostKey::Slower:
      timeline.Slower();
      return true;
    case HostKey::Faster:
      timeline.Faster();
      return true;
    case HostKey::SeekBack:
      timeline.SeekBy(-SeekStep);
      return true;
    case HostKey::SeekForward:
      timeline.SeekBy(SeekStep);
      return true;
    default:
      return false;
  }
}
