// Problem lines on stderr, escaped to one line.
#include "display/problem.h"

#include <cstdio>

namespace {

bool Quiet = false;

// The message kept while quiet.
std::string& Kept() {
  static std::string kept;
  return kept;
}

// The length of the valid UTF-8 sequence at `at`: 1 to 4 bytes, or 0 where none starts (a
// stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a
// sequence cut short).
std::size_t SequenceAt(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;  // the range of the second byte, narrower after some leads
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

void Escape(unsigned char byte, std::string& line) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  line += escaped;
}

}  // namespace

std::string OneLine(const std::string& text) {
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceAt(text, at);
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
    const bool control =
        byte < 0x20 || byte == 0x7F ||
        (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0);
    const std::size_t taken = length == 0 ? 1 : length;
    if (byte == '\n') {
      line += "\\n";
    } else if (byte == '\t') {
      line += "\\t";
    } else if (length == 0 || control) {
      for (std::size_t k = 0; k < taken; ++k)
        Escape(static_cast<unsigned char>(text[at + k]), line);
    } else {
      line.append(text, at, length);
    }
    at += taken;
  }
  return line;
}

void PrintProblem(const std::string& message) {
  if (Quiet) {
    Kept() = message;
    return;
  }
  std::fprintf(stderr, "bowaluret: %s\n", OneLine(message).c_str());
}

void SetQuiet(bool quiet) {
  Quiet = quiet;
  if (quiet) Kept().clear();
}

const std::string& QuietProblem() {
  return Kept();
}
