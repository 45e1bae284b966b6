// The command line of the host. Every option is a row of one table, from which the parser, the
// usage and --help are made; every option is checked here, before anything starts.
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <variant>

#include "display/problem.h"
#include "output/formats.h"
#include "show/hot_keys.h"
#include "show/show.h"

namespace {

bool IsWholeNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits of `base` only, the whole text, no sign or space: from_chars reads nothing else (and,
// unlike strtoull, brings no locale's tables into the process).
bool ParseDigits(const std::string& text, int base, std::uint64_t max, std::uint64_t& value) {
  std::uint64_t parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed, base);
  if (text.empty() || error != std::errc{} || stop != end || parsed > max) return false;
  value = parsed;
  return true;
}

bool ParseWhole(const std::string& text, std::uint64_t max, std::uint64_t& value) {
  return IsWholeNumber(text) && ParseDigits(text, 10, max, value);
}

// Seconds as a decimal number with up to nine decimals, turned into show time exactly.
bool ParseSeconds(const std::string& text, ShowTime& time) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  std::uint64_t seconds = 0;
  if (!ParseWhole(whole, 100000, seconds)) return false;
  if (point != std::string::npos && (fraction.empty() || fraction.size() > 9)) return false;
  std::uint64_t nanoseconds = 0;
  if (!fraction.empty()) {
    if (!ParseWhole(fraction, 999999999, nanoseconds)) return false;
    for (std::size_t i = fraction.size(); i < 9; ++i) nanoseconds *= 10;
  }
  time = static_cast<ShowTime>(seconds) * TimeUnitsPerSecond +
         static_cast<ShowTime>(nanoseconds) * 1007 / 8000;  // 125,875,000 / 10^9 = 1007 / 8000
  return true;
}

bool ParseKeys(const std::string& text, std::vector<ShowTime>& keys) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    ShowTime time = 0;
    if (!ParseSeconds(text.substr(start, comma - start), time)) return false;
    if (!keys.empty() && time < keys.back()) return false;
    keys.push_back(time);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// 12.5, r1200 or a scene's name.
bool ParseWhere(const std::string& text, Where& where) {
  where = Where{};
  where.text = text;
  if (text.size() > 1 && text[0] == 'r' && text[1] >= '0' && text[1] <= '9') {
    std::uint64_t refresh = 0;
    if (!ParseWhole(text.substr(1), 1ULL << 40, refresh) || refresh == 0) return false;
    where.kind = Where::Kind::Refresh;
    where.refresh = static_cast<std::int64_t>(refresh);
    return true;
  }
  const std::vector<SceneName>& scenes = SceneNames();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (text == scenes[i].brief || text == scenes[i].operation) {
      where.kind = Where::Kind::Scene;
      where.scene = static_cast<int>(i);
      return true;
    }
  }
  where.kind = Where::Kind::Time;
  return ParseSeconds(text, where.time);
}

// "WxH", as 1280x960.
bool ParseRecordSize(const std::string& text, int& width, int& height) {
  if (text == "upload") {
    width = UploadWidth;
    height = UploadHeight;
    return true;
  }
  const std::size_t x = text.find('x');
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (x == std::string::npos || !ParseWhole(text.substr(0, x), 100000, w) ||
      !ParseWhole(text.substr(x + 1), 100000, h) ||
      !IsRecordSize(static_cast<int>(w), static_cast<int>(h))) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The kinds of value. Each reads the text of its value, false when it is bad, and hands what it
// read to the option's `store`, which puts it into its field of Options.
struct Flag {  // no value: the option alone sets it
  void (*store)(Options&);
  bool Read(const std::string&, Options& options) const {
    store(options);
    return true;
  }
};

struct Whole {  // a whole number from min to max
  std::uint64_t min;
  std::uint64_t max;
  void (*store)(Options&, std::uint64_t);
  static bool Looks(const std::string& text) { return IsWholeNumber(text); }
  bool Read(const std::string& text, Options& options) const {
    std::uint64_t number = 0;
    if (!ParseWhole(text, max, number) || number < min) return false;
    store(options, number);
    return true;
  }
};

struct WindowId {  // an X11 window's id, in decimal or in hexadecimal after 0x
  void (*store)(Options&, std::uint64_t);
  bool Read(const std::string& text, Options& options) const {
    std::uint64_t id = 0;
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    if (hex) {
      if (!ParseDigits(text.substr(2), 16, 0xFFFFFFFF, id)) return false;
    } else if (!ParseWhole(text, 0xFFFFFFFF, id)) {
      return false;
    }
    if (id == 0) return false;
    store(options, id);
    return true;
  }
};

struct Seconds {  // show times in increasing order, as 1.5,20
  void (*store)(Options&, std::vector<ShowTime>);
  bool Read(const std::string& text, Options& options) const {
    std::vector<ShowTime> times;
    if (!ParseKeys(text, times)) return false;
    store(options, std::move(times));
    return true;
  }
};

struct Path {  // a file or a directory, checked when the program opens it
  void (*store)(Options&, std::string);
  bool Read(const std::string& text, Options& options) const {
    if (text.empty()) return false;
    store(options, text);
    return true;
  }
};

template <typename Value, std::size_t Count>
struct Choice {  // one of a few values, by name
  struct Name {
    const char* name;
    Value value;
  };
  Name names[Count];
  void (*store)(Options&, Value);
  bool Looks(const std::string& text) const {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const Name& name) { return text == name.name; });
  }
  bool Read(const std::string& text, Options& options) const {
    for (const Name& name : names) {
      if (text == name.name) {
        store(options, name.value);
        return true;
      }
    }
    return false;
  }
};
using FilterChoice = Choice<ScaleFilter, 5>;
using PaceChoice = Choice<Pace, 2>;
using ExclusiveChoice = Choice<bool, 2>;

// A value or none: without an equals sign the option takes the next argument only when that
// looks like its value (a whole number, one of its names), and is given alone otherwise.
template <typename Value>
struct Maybe {
  Value value;
  void (*alone)(Options&);
  bool Read(const std::string& text, Options& options) const { return value.Read(text, options); }
};
using MaybeWhole = Maybe<Whole>;
using MaybeExclusive = Maybe<ExclusiveChoice>;

// The filters by name, for the window and for a recording.
constexpr FilterChoice Filters(void (*store)(Options&, ScaleFilter)) {
  return {{{"sharp", ScaleFilter::Sharp},
           {"nearest", ScaleFilter::Nearest},
           {"smooth", ScaleFilter::Smooth},
           {"integer", ScaleFilter::Integer},
           {"crt", ScaleFilter::Crt}},
          store};
}

struct Size {  // a recording's size, as 1280x960, or the upload size
  void (*store)(Options&, int width, int height, bool upload);
  bool Read(const std::string& text, Options& options) const {
    int width = 0;
    int height = 0;
    if (!ParseRecordSize(text, width, height)) return false;
    store(options, width, height, text == "upload");
    return true;
  }
};

struct Point {  // a point of the show
  void (*store)(Options&, Where);
  bool Read(const std::string& text, Options& options) const {
    Where where;
    if (!ParseWhere(text, where)) return false;
    store(options, std::move(where));
    return true;
  }
};

struct PointAndPath {  // a point of the show and a file: two values
  void (*store)(Options&, Where, std::string);
  bool Read(const std::string& text, Options& options) const {
    const std::size_t split = text.find('\n');
    Where where;
    if (split == std::string::npos || !ParseWhere(text.substr(0, split), where)) return false;
    const std::string path = text.substr(split + 1);
    if (path.empty()) return false;
    store(options, std::move(where), path);
    return true;
  }
};

using Kind = std::variant<Flag, Whole, MaybeWhole, MaybeExclusive, WindowId, Seconds, Path,
                          FilterChoice, PaceChoice, Size, Point, PointAndPath>;

struct OptionRow {
  const char* name;
  const char* placeholder;  // empty for a flag
  Kind kind;
  std::string help;
  std::string expected{};       // what a bad value should have been, for its error line
  const char* needs = nullptr;  // another option without which this one means nothing
  const char* alias = nullptr;  // its short form, as -h
  // How the option goes with a loop: the loop itself (the show again and again), or something
  // that takes a single run of the show (an output, --to); the two exclude each other.
  enum class Rounds { Any, Loop, OneRun };
  Rounds rounds = Rounds::Any;
};

using Rounds = OptionRow::Rounds;

// In the order of the usage, --help and the manual page; what the recording options say of each
// format comes from the table of formats.
const OptionRow Rows[] = {
    {"--headless", "", Flag{[](Options& o) { o.headless = true; }},
     "play without a window, on a virtual clock, as fast as possible"},
    {"--seed", "N", Whole{0, UINT64_MAX, [](Options& o, std::uint64_t n) { o.seed = n; }},
     "fixed random seed (0..18446744073709551615); default: the time of day",
     "a whole number 0..2^64-1"},
    {"--keys", "T1,T2,...",
     Seconds{[](Options& o, std::vector<ShowTime> times) { o.keys = std::move(times); }},
     "a key press at each of these times, in seconds on the show's clock, in increasing order",
     "seconds such as 1.5,20, in increasing order"},
    {"--loop", "[N]",
     MaybeWhole{{1, UINT64_MAX, [](Options& o, std::uint64_t n) { o.loop = n; }},
                [](Options& o) { o.loop = 0; }},
     "play the show N times, or until the window closes without N, each time with a new seed "
     "(the same with --seed)",
     "a whole number of rounds from 1", nullptr, nullptr, Rounds::Loop},
    {"--frames", "DIR", Path{[](Options& o, std::string path) { o.frames = std::move(path); }},
     "every refresh as an indexed PNG, DIR/000001.png on, and DIR/scenes.tsv with the refreshes "
     "of each scene; frames of an earlier run there are removed, nothing else is touched",
     "a directory", nullptr, nullptr, Rounds::OneRun},
    {"--hashes", "FILE", Path{[](Options& o, std::string path) { o.hashes = std::move(path); }},
     "a line per refresh with a hash of what it showed, for comparing runs", "a file", nullptr,
     nullptr, Rounds::OneRun},
    {"--record", "FILE", Path{[](Options& o, std::string path) { o.record = std::move(path); }},
     "every refresh into a video through ffmpeg, at the true 70.086 Hz: " + BriefList(IsVideo) +
         "; or an exact animation at the true speed: " + BriefList(IsAnimation),
     "a file name ending in " + FormatList(AnyFormat, " or "), nullptr, nullptr, Rounds::OneRun},
    {"--record-size", "WxH|upload", Size{[](Options& o, int width, int height, bool upload) {
       o.recordWidth = width;
       o.recordHeight = height;
       o.recordEvenBlocks = upload;
     }},
     "the recording's 4:3 size (default " + SizeList() +
         "); upload: " + std::to_string(UploadWidth) + "x" + std::to_string(UploadHeight) +
         " for video sites, every pixel's edges on even rows and columns (" +
         FormatList(TakesUpload, ", ") + ")",
     "a 4:3 size with even sides from 320x240 to 3840x2880, as 1280x960, or upload", "--record"},
    {"--record-rate", "FPS",
     Whole{1, MaxRecordRate,
           [](Options& o, std::uint64_t n) { o.recordRate = static_cast<int>(n); }},
     "a video at FPS frames a second (as 60, for sites that allow no more): frame k shows the "
     "refresh on the screen at k/FPS s, the others are dropped (" +
         FormatList(TakesRate, ", ") + ")",
     "a whole number of frames a second 1..70", "--record"},
    {"--record-filter", "sharp|nearest|smooth|integer|crt",
     Filters([](Options& o, ScaleFilter filter) { o.recordFilter = filter; }),
     "the recording in a look of --filter, so that it looks like the window (default: each "
     "kind's own); " +
         LookLimits() + "; not with --record-size upload",
     "sharp, nearest, smooth, integer or crt", "--record"},
    {"--from", "WHERE", Point{[](Options& o, Where where) { o.from = std::move(where); }},
     "start the window or the outputs there, exactly, having run the show up to it: seconds "
     "(12.5), a refresh (r1200) or a scene (title, reveal, slide, fade, ripple, curtain, "
     "erosion, wipes, finale)",
     "seconds, rN or a scene's name"},
    {"--to", "WHERE", Point{[](Options& o, Where where) { o.to = std::move(where); }},
     "stop after that point (a scene: after its last refresh)", "seconds, rN or a scene's name",
     nullptr, nullptr, Rounds::OneRun},
    {"--still", "WHERE FILE", PointAndPath{[](Options& o, Where where, std::string path) {
       o.stillAt = std::move(where);
       o.still = std::move(path);
     }},
     "that refresh as a 1280x960 PNG, as F12 saves it (headless)",
     "a point of the show (seconds, rN or a scene's name) and a file", nullptr, nullptr,
     Rounds::OneRun},
    {"--dump-art", "DIR", Path{[](Options& o, std::string path) { o.dumpArt = std::move(path); }},
     "the unpacked art as indexed PNGs (font, picture, logo, sprites) in DIR, then exit",
     "a directory"},
    {"--heap", "BYTES", Whole{1, 1 << 30, [](Options& o, std::uint64_t n) { o.heap = n; }},
     "capacity of the show's heap (default 655360)", "a number of bytes 1..1073741824"},
    {"--scale", "N",
     Whole{1, 16, [](Options& o, std::uint64_t n) { o.window.scale = static_cast<int>(n); }},
     "window size: N times 320x240 (1..16, default 3)", "a whole number 1..16"},
    {"--fullscreen", "[desktop|exclusive]",
     MaybeExclusive{{{{"desktop", false}, {"exclusive", true}},
                     [](Options& o, bool exclusive) {
                       o.window.fullscreen = true;
                       o.window.exclusive = exclusive;
                     }},
                    [](Options& o) { o.window.fullscreen = true; }},
     "start in full screen: desktop (default; the desktop's own mode) or exclusive (the display "
     "switched to a mode at 70.086 Hz, or 140, 210 or 280 Hz with --pace exact, in the desktop's "
     "shape; desktop where it has none); F11 and Alt+Enter leave it and return",
     "desktop or exclusive"},
    {"--filter", "sharp|nearest|smooth|integer|crt",
     Filters([](Options& o, ScaleFilter filter) { o.window.filter = filter; }),
     "the look of the window, F12 and --still: sharp (default; whole-number enlargement, then "
     "smooth), nearest, smooth, integer (every pixel a whole block: 5x6 for the 4:3 shape from "
     "1600x1200 up, square blocks on black, 16:10, below that) or crt (the scan lines, glow and "
     "mask of a VGA monitor; 200 lines below 900 rows, none below 450)",
     "sharp, nearest, smooth, integer or crt"},
    {"--pace", "exact|display",
     PaceChoice{{{"exact", Pace::Exact}, {"display", Pace::Display}},
                [](Options& o, Pace pace) { o.window.pace = pace; }},
     "how the window meets the display's refresh rate: exact (default; the show's true speed, "
     "the latest refresh at each vblank, each refresh equally often on 70, 140, 210 or 280 Hz) or "
     "display (one refresh a vblank: no judder, the show at the display's rate, 60/70.086 of its "
     "speed on 60 Hz)",
     "exact or display"},
    {"--stats", "", Flag{[](Options& o) { o.window.stats = true; }},
     "timing figures of the window on stderr at the end"},
    {"-root", "", Flag{[](Options& o) { o.window.rootWindow = true; }},
     "as a screen saver: draw into the window named by XSCREENSAVER_WINDOW, or else the root "
     "window, round after round",
     "", nullptr, nullptr, Rounds::Loop},
    {"-window-id", "ID", WindowId{[](Options& o, std::uint64_t id) {
       o.window.windowId = static_cast<unsigned long>(id);
     }},
     "as a screen saver: draw into the X11 window ID (decimal, or hexadecimal after 0x), round "
     "after round",
     "a window id such as 0x1e00004", nullptr, nullptr, Rounds::Loop},
    {"--help", "", Flag{[](Options& o) { o.help = true; }}, "this text (also -h)", "", nullptr,
     "-h"},
    {"--version", "", Flag{[](Options& o) { o.version = true; }}, "the version (also -V)", "",
     nullptr, "-V"},
};

// An option of a value or none without an equals sign, and `next`, the argument after it (null at
// the end), not its value: it is given alone, and does so.
bool GivenAlone(const Kind& kind, const std::string* next, Options& options) {
  return std::visit(
      [&](const auto& maybe) {
        if constexpr (requires { maybe.alone; }) {
          if (next != nullptr && maybe.value.Looks(*next)) return false;
          maybe.alone(options);
          return true;
        }
        return false;
      },
      kind);
}

const OptionRow* FindRow(const std::string& name) {
  const auto row = std::find_if(std::begin(Rows), std::end(Rows), [&](const OptionRow& r) {
    return name == r.name || (r.alias != nullptr && name == r.alias);
  });
  return row == std::end(Rows) ? nullptr : row;
}

constexpr std::size_t Columns = 80;

// `line`, then the words with a space between, broken before a word that would pass the last
// column; each further line starts with `indent` spaces.
std::string Wrap(std::string line, const std::vector<std::string>& words, std::size_t indent) {
  std::string text;
  bool fresh = true;  // no word on the line yet
  for (const std::string& word : words) {
    if (!fresh && line.size() + 1 + word.size() > Columns) {
      text += line + '\n';
      line.assign(indent, ' ');
      fresh = true;
    }
    if (!fresh) line += ' ';
    line += word;
    fresh = false;
  }
  return text + line + '\n';
}

std::string Label(const OptionRow& row) {
  return *row.placeholder == '\0' ? row.name : std::string(row.name) + " " + row.placeholder;
}

std::string MakeUsage() {
  std::vector<std::string> items;
  for (const OptionRow& row : Rows) items.push_back("[" + Label(row) + "]");
  return Wrap("usage: bowaluret ", items, 17);
}

// Each option's sentence, and each hot key's, starts in column 22; an option too wide for that has
// it on the next line.
constexpr std::size_t HelpColumn = 21;

// The show's keys, and the hot keys of the window.
std::string KeysHelp() {
  std::string text =
      "\n"
      "Keys: any key shortens the title, ripple and erosion scenes;\n"
      "Ctrl+C counts as a key in the window and ends a headless run (exit status 130).\n"
      "The window's own keys, which never reach the show:\n";
  for (const HotKeyLine& line : HotKeyLines()) {
    std::string keys = "  " + KeysLabel(line.keys);
    keys.resize(HelpColumn, ' ');
    text += keys + line.help + '\n';
  }
  std::string mouse = std::string("  ") + MouseDrag;
  mouse.resize(HelpColumn, ' ');
  text += mouse + MouseDragHelp + '\n';
  return text + "A window run ends by printing the --seed and --keys that replay it.\n";
}

std::string MakeHelp() {
  constexpr std::size_t column = HelpColumn;
  std::string text =
      "bowaluret: a silent, self-running VGA intro in 320x200 with 256 colours.\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : Rows) {
    std::string line = "  " + Label(row);
    if (line.size() + 2 > column) {
      text += line + '\n';
      line.clear();
    }
    line.resize(column, ' ');
    std::vector<std::string> words;
    const std::string help = row.help;
    for (std::size_t start = 0; start < help.size();) {
      const std::size_t space = std::min(help.find(' ', start), help.size());
      words.push_back(help.substr(start, space - start));
      start = space + 1;
    }
    text += Wrap(line, words, column);
  }
  return text + KeysHelp() +
         "Exit status: 0 after the show, 1 after a fatal error, 2 for a usage error.\n";
}

// Options that exclude each other: what the first does, and what the second does instead.
constexpr struct {
  const char* option;
  const char* does;
  const char* other;
  const char* otherDoes;
} Exclusions[] = {
    {"-root", "draws into a window", "--headless", "shows none"},
    {"-window-id", "draws into a window", "--headless", "shows none"},
    {"--dump-art", "writes only the art", "--frames", "writes the show"},
    {"--dump-art", "writes only the art", "--hashes", "writes the show"},
    {"--dump-art", "writes only the art", "--record", "writes the show"},
    {"--dump-art", "writes only the art", "--still", "writes the show"},
};

// Empty when the options given go together; otherwise the first problem.
std::string CombinationProblem(const std::vector<std::string>& given) {
  const auto isGiven = [&](const char* name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  const OptionRow* loop = nullptr;
  const OptionRow* oneRun = nullptr;
  for (const OptionRow& row : Rows) {
    if (row.needs != nullptr && isGiven(row.name) && !isGiven(row.needs)) {
      return std::string("option ") + row.name + " needs " + row.needs;
    }
    if (!isGiven(row.name)) continue;
    if (row.rounds == Rounds::Loop && loop == nullptr) loop = &row;
    if (row.rounds == Rounds::OneRun && oneRun == nullptr) oneRun = &row;
  }
  if (loop != nullptr && oneRun != nullptr) {
    return std::string("option ") + loop->name + " plays the show again and again, and " +
           oneRun->name + " takes a single run of it";
  }
  for (const auto& exclusion : Exclusions) {
    if (isGiven(exclusion.option) && isGiven(exclusion.other)) {
      return std::string("option ") + exclusion.option + " " + exclusion.does + ", and " +
             exclusion.other + " " + exclusion.otherDoes;
    }
  }
  return "";
}

const std::string UsageText = MakeUsage();
const std::string HelpText = MakeHelp();

}  // namespace

const char* const Usage = UsageText.c_str();
const char* const Help = HelpText.c_str();

std::vector<OptionEntry> ListOptions() {
  std::vector<OptionEntry> entries;
  for (const OptionRow& row : Rows) entries.push_back({row.name, row.placeholder, row.help});
  return entries;
}

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  std::vector<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != name.npos) {
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionRow* row = FindRow(name);
    if (row == nullptr) {
      parsed.error = "unknown option " + OneLine(arguments[i]);
      return parsed;
    }
    std::string text;
    const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    const bool alone = !inlineValue && GivenAlone(row->kind, next, parsed.options);
    if (alone || std::holds_alternative<Flag>(row->kind)) {
      if (inlineValue) {
        parsed.error = "option " + name + " takes no value";
        return parsed;
      }
    } else if (inlineValue) {
      text = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      text = arguments[++i];
    } else {
      parsed.error = "option " + name + " needs a value";
      return parsed;
    }
    if (std::holds_alternative<PointAndPath>(row->kind)) {
      if (i + 1 >= arguments.size()) {
        parsed.error = "option " + name + " needs two values (" + row->placeholder + ")";
        return parsed;
      }
      text += '\n' + arguments[++i];
    }
    const bool good =
        alone ||
        std::visit([&](const auto& kind) { return kind.Read(text, parsed.options); }, row->kind);
    if (!good) {
      parsed.error = "bad value for " + name + ": '" + OneLine(text) + "' (" + row->expected + ")";
      return parsed;
    }
    // Which of two values was meant is not for the program to guess.
    if (std::find(given.begin(), given.end(), row->name) != given.end()) {
      parsed.error = "option " + name + " is given twice";
      return parsed;
    }
    given.push_back(row->name);
  }
  parsed.error = CombinationProblem(given);
  return parsed;
}
