// The command line of the host. Every option is a row of one table, from which the parser, the
// usage and --help are made; every option is checked here, before anything starts.
#include "app/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

#include "show/show.h"

namespace {

bool ParseWhole(const std::string& text, std::uint64_t max, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed > max) return false;
  value = parsed;
  return true;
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
  bool Read(const std::string& text, Options& options) const {
    std::uint64_t number = 0;
    if (!ParseWhole(text, max, number) || number < min) return false;
    store(options, number);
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

struct Choice {  // one of the window's filters, by name
  struct Name {
    const char* name;
    ScaleFilter filter;
  };
  Name names[3];
  void (*store)(Options&, ScaleFilter);
  bool Read(const std::string& text, Options& options) const {
    for (const Name& name : names) {
      if (text == name.name) {
        store(options, name.filter);
        return true;
      }
    }
    return false;
  }
};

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

using Kind = std::variant<Flag, Whole, Seconds, Path, Choice, Size, Point, PointAndPath>;

struct OptionRow {
  const char* name;
  const char* placeholder;  // empty for a flag
  Kind kind;
  const char* help;
  const char* expected = "";    // what a bad value should have been, for its error line
  const char* needs = nullptr;  // another option without which this one means nothing
};

// In the order of the usage, --help and the manual page.
constexpr OptionRow Rows[] = {
    {"--headless", "", Flag{[](Options& o) { o.headless = true; }},
     "play without a window, on a virtual clock, as fast as possible"},
    {"--seed", "N", Whole{0, UINT64_MAX, [](Options& o, std::uint64_t n) { o.seed = n; }},
     "fixed random seed (0..18446744073709551615); default: the time of day",
     "a whole number 0..2^64-1"},
    {"--keys", "T1,T2,...",
     Seconds{[](Options& o, std::vector<ShowTime> times) { o.keys = std::move(times); }},
     "a key press at each of these times, in seconds on the show's clock, in increasing order",
     "seconds such as 1.5,20, in increasing order"},
    {"--frames", "DIR", Path{[](Options& o, std::string path) { o.frames = std::move(path); }},
     "every refresh as an indexed PNG, DIR/000001.png on, and DIR/scenes.tsv with the refreshes "
     "of each scene; frames of an earlier run there are removed, nothing else is touched",
     "a directory"},
    {"--hashes", "FILE", Path{[](Options& o, std::string path) { o.hashes = std::move(path); }},
     "a line per refresh with a hash of what it showed, for comparing runs", "a file"},
    {"--record", "FILE", Path{[](Options& o, std::string path) { o.record = std::move(path); }},
     "every refresh into a video through ffmpeg, at the true 70.086 Hz: FILE.mp4 (H.264), "
     "FILE.mkv (lossless FFV1) or FILE.webm (VP9); or an exact animation at the true speed: "
     "FILE.gif (every second refresh) or FILE.webp (lossless)",
     "a file name ending in .mp4, .mkv, .webm, .gif or .webp"},
    {"--record-size", "WxH|upload", Size{[](Options& o, int width, int height, bool upload) {
       o.recordWidth = width;
       o.recordHeight = height;
       o.recordEvenBlocks = upload;
     }},
     "the recording's 4:3 size (default 1280x960 for .mp4 and .webm, 1600x1200 for .mkv, "
     "640x480 for .gif and .webp); upload: 2880x2160 for video sites, every pixel's edges on "
     "even rows and columns (.mp4, .webm)",
     "a 4:3 size with even sides from 320x240 to 3840x2880, as 1280x960, or upload", "--record"},
    {"--record-rate", "FPS",
     Whole{1, MaxRecordRate,
           [](Options& o, std::uint64_t n) { o.recordRate = static_cast<int>(n); }},
     "a video at FPS frames a second (as 60, for sites that allow no more): frame k shows the "
     "refresh on the screen at k/FPS s, the others are dropped (.mp4, .mkv, .webm)",
     "a whole number of frames a second 1..70", "--record"},
    {"--from", "WHERE", Point{[](Options& o, Where where) { o.from = std::move(where); }},
     "start the window or the outputs there, exactly, having run the show up to it: seconds "
     "(12.5), a refresh (r1200) or a scene (title, reveal, slide, fade, ripple, curtain, "
     "erosion, wipes, finale)",
     "seconds, rN or a scene's name"},
    {"--to", "WHERE", Point{[](Options& o, Where where) { o.to = std::move(where); }},
     "stop after that point (a scene: after its last refresh)", "seconds, rN or a scene's name"},
    {"--still", "WHERE FILE", PointAndPath{[](Options& o, Where where, std::string path) {
       o.stillAt = std::move(where);
       o.still = std::move(path);
     }},
     "that refresh as a 1280x960 PNG, as F12 saves it (headless)",
     "a point of the show (seconds, rN or a scene's name) and a file"},
    {"--dump-art", "DIR", Path{[](Options& o, std::string path) { o.dumpArt = std::move(path); }},
     "the unpacked art as indexed PNGs (font, picture, logo, sprites) in DIR, then exit",
     "a directory"},
    {"--heap", "BYTES", Whole{1, 1 << 30, [](Options& o, std::uint64_t n) { o.heap = n; }},
     "capacity of the show's heap (default 655360)", "a number of bytes 1..1073741824"},
    {"--scale", "N",
     Whole{1, 16, [](Options& o, std::uint64_t n) { o.window.scale = static_cast<int>(n); }},
     "window size: N times 320x240 (1..16, default 3)", "a whole number 1..16"},
    {"--fullscreen", "", Flag{[](Options& o) { o.window.fullscreen = true; }},
     "start in full screen"},
    {"--filter", "sharp|nearest|smooth",
     Choice{{{"sharp", ScaleFilter::Sharp},
             {"nearest", ScaleFilter::Nearest},
             {"smooth", ScaleFilter::Smooth}},
            [](Options& o, ScaleFilter filter) { o.window.filter = filter; }},
     "how the window scales the picture: sharp (default; whole-number enlargement, then "
     "smooth), nearest or smooth",
     "sharp, nearest or smooth"},
    {"--stats", "", Flag{[](Options& o) { o.window.stats = true; }},
     "timing figures of the window on stderr at the end"},
    {"--help", "", Flag{[](Options& o) { o.help = true; }}, "this text"},
    {"--version", "", Flag{[](Options& o) { o.version = true; }}, "the version"},
};

const OptionRow* FindRow(const std::string& name) {
  const auto row = std::find_if(std::begin(Rows), std::end(Rows),
                                [&](const OptionRow& r) { return name == r.name; });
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

// Each option's sentence starts in column 22; an option too wide for that has it on the next
// line.
std::string MakeHelp() {
  constexpr std::size_t column = 21;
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
  return text +
         "\n"
         "Keys: any key shortens the title, ripple and erosion scenes;\n"
         "Ctrl+C counts as a key in the window and ends a headless run (exit status 130).\n"
         "Window: Alt+Enter or F11 toggles full screen, F12 saves a screenshot here.\n"
         "Exit status: 0 after the show, 1 after a fatal error, 2 for a usage error.\n";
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

std::string FormatSeconds(ShowTime time) {
  // The nanoseconds rounded up: ParseSeconds then rounds down to `time` itself.
  const ShowTime ns = (time * 8000 + 1006) / 1007;
  std::string text = std::to_string(ns / 1000000000);
  std::string fraction = std::to_string(1000000000 + ns % 1000000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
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
    if (std::holds_alternative<Flag>(row->kind)) {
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
        std::visit([&](const auto& kind) { return kind.Read(text, parsed.options); }, row->kind);
    if (!good) {
      parsed.error = "bad value for " + name + ": '" + OneLine(text) + "' (" + row->expected + ")";
      return parsed;
    }
    // Which of two values was meant is not for the program to guess.
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      parsed.error = "option " + name + " is given twice";
      return parsed;
    }
    given.push_back(name);
  }
  const auto isGiven = [&](const char* name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  for (const OptionRow& row : Rows) {
    if (row.needs != nullptr && isGiven(row.name) && !isGiven(row.needs)) {
      parsed.error = std::string("option ") + row.name + " needs " + row.needs;
    }
  }
  return parsed;
}
