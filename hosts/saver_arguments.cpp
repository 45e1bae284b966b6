// The screen saver's command line.
#include "hosts/saver_arguments.h"

#include <cctype>

namespace {

// A window's number: decimal digits, at most 32 bits.
std::optional<unsigned long> WindowNumber(const std::string& text) {
  // Ten digits are enough for 4294967295, the largest 32-bit number, and too few for std::stoull
  // to overflow and throw.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  const unsigned long long number = std::stoull(text);
  if (number > 0xffffffffULL) return std::nullopt;
  return static_cast<unsigned long>(number);
}

}  // namespace

std::optional<SaverRequest> ParseSaverArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return SaverRequest{SaverRequest::Mode::Settings, 0};
  const std::string& first = arguments[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
  // std::tolower takes only EOF or values of unsigned char, and a plain char may be negative.
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
  std::size_t used = 1;
  std::string number = first.substr(2);
  if (!number.empty() && number[0] == ':') {
    number.erase(0, 1);
  } else if (number.empty() && arguments.size() > 1) {
    // Only a bare switch takes the next argument: in "/p:12 34" the 34 stays unused and the whole
    // line is refused below.
    number = arguments[1];
    used = 2;
  }
  if (arguments.size() > used) return std::nullopt;
  // Empty text gives no window either, so /c has to look at the text itself to tell a missing
  // number from a malformed one.
  const std::optional<unsigned long> window = WindowNumber(number);
  switch (letter) {
    case 's':
      // Text after the letter is refused, so /settings does not pass for /s.
      if (!number.empty()) return std::nullopt;
      return SaverRequest{SaverRequest::Mode::Run, 0};
    case 'p':
      if (!window || *window == 0) return std::nullopt;
      return SaverRequest{SaverRequest::Mode::Preview, *window};
    case 'c':
      if (!number.empty() && !window) return std::nullopt;
      return SaverRequest{SaverRequest::Mode::Settings, window.value_or(0)};
    default:
      return std::nullopt;
  }
}
