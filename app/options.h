// The command line of the host: what it may say and what it means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/heap.h"
#include "display/host.h"
#include "hosts/window_host.h"
#include "output/recorder.h"
#include "output/scaler.h"
#include "show/timeline.h"

// A point of the show on the command line: seconds on the show's clock (12.5), a refresh
// (r1200) or a scene (title, or its operation's name PlayTitleScene).
struct Where {
  enum class Kind { Time, Refresh, Scene };
  Kind kind = Kind::Time;
  ShowTime time = 0;
  std::int64_t refresh = 0;
  int scene = 0;     // in the show's order, from 0
  std::string text;  // as given, for messages
};

struct Options {
  bool headless = false;
  std::optional<std::uint64_t> seed;
  std::vector<ShowTime> keys;         // show times of the scripted key presses
  std::optional<std::uint64_t> loop;  // rounds of the show; 0: until the window closes
  std::string frames;                 // directory for the PNG of every refresh
  std::string hashes;                 // file with a hash of every refresh
  std::string dumpArt;                // directory for the PNGs of the unpacked art
  std::string record;                 // video file of every refresh
  std::optional<Where> from;          // the window and the outputs start here
  std::optional<Where> to;            // and stop after this
  std::optional<Where> stillAt;
  std::string still;    // a PNG of the refresh at stillAt, as a screenshot
  int recordWidth = 0;  // 0: the format's own size
  int recordHeight = 0;
  bool recordEvenBlocks = false;            // the upload size's scaling
  int recordRate = 0;                       // 0: every refresh
  std::optional<ScaleFilter> recordFilter;  // none: each format's own look
  WindowSettings window;
  std::size_t heap = DefaultHeapCapacity;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good; otherwise one line
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// An option as the usage, --help and the manual page show it, in the order they list it.
struct OptionEntry {
  std::string_view name;         // "--seed"
  std::string_view placeholder;  // what its value stands for, "N"; empty for a flag
  std::string_view help;         // its sentence in --help
};

std::vector<OptionEntry> ListOptions();

// Both made from the options' table, every line within 80 columns.
extern const char* const Usage;
extern const char* const Help;
