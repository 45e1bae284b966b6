// The command line of the host. Every option is checked here, before anything starts.
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* const Usage =
    "usage: bowaluret [--headless] [--seed N] [--keys T1,T2,...] [--frames DIR]\n"
    "                 [--hashes FILE] [--record FILE] [--record-size WxH]\n"
    "                 [--dump-art DIR] [--heap BYTES] [--scale N] [--fullscreen]\n"
    "                 [--filter sharp|nearest|smooth] [--stats] [--help] [--version]\n";

const char* const Help =
    "bowaluret: a silent, self-running VGA intro in 320x200 with 256 colours.\n"
    "\n"
    "Options:\n"
    "  --headless         play without a window, on a virtual clock, as fast as possible\n"
    "  --seed N           fixed random seed (0..18446744073709551615); default: the time of day\n"
    "  --keys T1,T2,...   a key press at each of these times, in seconds on the show's clock,\n"
    "                     in increasing order\n"
    "  --frames DIR       every refresh as an indexed PNG, DIR/000001.png on, and\n"
    "                     DIR/scenes.tsv with the refreshes of each scene\n"
    "  --hashes FILE      a line per refresh with a hash of what it showed, for comparing runs\n"
    "  --dump-art DIR     the unpacked art as indexed PNGs (font, picture, logo, sprites)\n"
    "                     in DIR, then exit\n"
    "  --record FILE      every refresh into a video through ffmpeg, at the true 70.086 Hz:\n"
    "                     FILE.mp4 (H.264), FILE.mkv (lossless FFV1) or FILE.gif\n"
    "  --record-size WxH  the recording's 4:3 size (default 1280x960)\n"
    "  --heap BYTES       capacity of the show's heap (default 655360)\n"
    "  --scale N          window size: N times 320x240 (1..16, default 3)\n"
    "  --fullscreen       start in full screen\n"
    "  --filter sharp|nearest|smooth\n"
    "                     how the window scales the picture: sharp (default; whole-number\n"
    "                     enlargement, then smooth), nearest or smooth\n"
    "  --stats            timing figures of the window on stderr at the end\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "Keys: any key shortens the title, ripple and erosion scenes; Ctrl+C counts as a key.\n"
    "Window: Alt+Enter or F11 toggles full screen, F12 saves a screenshot here.\n"
    "Exit status: 0 after the show, 1 after a fatal error, 2 for a usage error.\n";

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

// "WxH", as 1280x960.
bool ParseRecordSize(const std::string& text, int& width, int& height) {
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

}  // namespace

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
  Options& options = parsed.options;
  bool recordSize = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != name.npos) {
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    auto flag = [&](bool& target) {
      if (inlineValue) {
        parsed.error = "option " + name + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    auto value = [&](std::string& target) {
      if (inlineValue) {
        target = *inlineValue;
      } else if (i + 1 < arguments.size()) {
        target = arguments[++i];
      } else {
        parsed.error = "option " + name + " needs a value";
        return false;
      }
      return true;
    };
    auto bad = [&](const std::string& text, const char* expected) {
      parsed.error = "bad value for " + name + ": '" + OneLine(text) + "' (" + expected + ")";
      return parsed;
    };
    std::string text;
    std::uint64_t number = 0;
    if (name == "--headless") {
      if (!flag(options.headless)) return parsed;
    } else if (name == "--fullscreen") {
      if (!flag(options.fullscreen)) return parsed;
    } else if (name == "--stats") {
      if (!flag(options.stats)) return parsed;
    } else if (name == "--help") {
      if (!flag(options.help)) return parsed;
    } else if (name == "--version") {
      if (!flag(options.version)) return parsed;
    } else if (name == "--seed") {
      if (!value(text)) return parsed;
      if (!ParseWhole(text, UINT64_MAX, number)) return bad(text, "a whole number 0..2^64-1");
      options.seed = number;
    } else if (name == "--keys") {
      if (!value(text)) return parsed;
      options.keys.clear();
      if (!ParseKeys(text, options.keys)) {
        return bad(text, "seconds such as 1.5,20, in increasing order");
      }
    } else if (name == "--frames") {
      if (!value(options.frames)) return parsed;
      if (options.frames.empty()) return bad(text, "a directory");
    } else if (name == "--hashes") {
      if (!value(options.hashes)) return parsed;
      if (options.hashes.empty()) return bad(text, "a file");
    } else if (name == "--dump-art") {
      if (!value(options.dumpArt)) return parsed;
      if (options.dumpArt.empty()) return bad(text, "a directory");
    } else if (name == "--record") {
      if (!value(options.record)) return parsed;
      if (options.record.empty()) return bad(text, "a file name ending in .mp4, .mkv or .gif");
    } else if (name == "--record-size") {
      if (!value(text)) return parsed;
      if (!ParseRecordSize(text, options.recordWidth, options.recordHeight)) {
        return bad(text, "a 4:3 size with even sides from 320x240 to 3840x2880, as 1280x960");
      }
      recordSize = true;
    } else if (name == "--heap") {
      if (!value(text)) return parsed;
      if (!ParseWhole(text, 1ULL << 30, number) || number == 0) {
        return bad(text, "a number of bytes 1..1073741824");
      }
      options.heap = number;
    } else if (name == "--scale") {
      if (!value(text)) return parsed;
      if (!ParseWhole(text, 16, number) || number == 0) return bad(text, "a whole number 1..16");
      options.scale = static_cast<int>(number);
    } else if (name == "--filter") {
      if (!value(text)) return parsed;
      if (text == "sharp") {
        options.filter = ScaleFilter::Sharp;
      } else if (text == "nearest") {
        options.filter = ScaleFilter::Nearest;
      } else if (text == "smooth") {
        options.filter = ScaleFilter::Smooth;
      } else {
        return bad(text, "sharp, nearest or smooth");
      }
    } else {
      parsed.error = "unknown option " + OneLine(arguments[i]);
      return parsed;
    }
  }
  if (recordSize && options.record.empty()) parsed.error = "option --record-size needs --record";
  return parsed;
}
