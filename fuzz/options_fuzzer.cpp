// libFuzzer target: ParseOptions on any command line, the input's bytes split into arguments
// at each NUL, as the program's argument vector would hold them. It either rejects the line with
// one line naming the fault, or accepts it with every value inside its range.
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz/fuzz_check.h"
#include "output/recorder.h"

namespace {

// "a\0b" is {"a", "b"}, "a\0\0" is {"a", ""}: every NUL ends an argument.
std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string argument;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      arguments.push_back(argument);
      argument.clear();
    } else {
      argument += static_cast<char>(data[k]);
    }
  }
  if (!argument.empty()) arguments.push_back(argument);
  return arguments;
}

bool OnOneLine(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = Arguments(data, size);
  const ParsedOptions parsed = ParseOptions(arguments);
  if (!parsed.error.empty()) {
    FUZZ_CHECK(OnOneLine(parsed.error));
    return 0;
  }
  const Options& o = parsed.options;
  for (std::size_t i = 0; i < o.keys.size(); ++i) {
    FUZZ_CHECK(o.keys[i] >= 0 && o.keys[i] < 100001 * TimeUnitsPerSecond);
    FUZZ_CHECK(i == 0 || o.keys[i - 1] <= o.keys[i]);
  }
  FUZZ_CHECK(o.window.scale >= 1 && o.window.scale <= 16);
  FUZZ_CHECK(o.heap >= 1 && o.heap <= (std::size_t{1} << 30));
  const bool sized = o.recordWidth != 0 || o.recordHeight != 0;
  FUZZ_CHECK(!sized || IsRecordSize(o.recordWidth, o.recordHeight));
  FUZZ_CHECK(!sized || !o.record.empty());
  FUZZ_CHECK(o.recordRate >= 0 && o.recordRate <= MaxRecordRate);
  FUZZ_CHECK(o.recordRate == 0 || !o.record.empty());
  return 0;
}
