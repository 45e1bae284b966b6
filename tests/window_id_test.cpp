// The window ids that a screen saver hands over in XSCREENSAVER_WINDOW, read strictly.
#include "hosts/window_id.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Passes each string to ParseWindowId and compares the result with the id expected, or with
// nullopt where the string must be refused. The 32-bit limit is pinned from both sides, in decimal
// and in hexadecimal.
TEST(WindowIdTest, DecimalOrHexadecimalOf32BitsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> id;
  };
  // 18446744073709551617 is 2^64 + 1: a parser that let a 64-bit value wrap round would read it as
  // 1 and accept it.
  const Case cases[] = {
      {"12582916", 12582916},
      {"0xc00004", 0xc00004},
      {"0XC00004", 0xc00004},
      {"0x00C00004", 0xc00004},
      {"4294967295", 0xFFFFFFFF},
      {"0xffffffff", 0xFFFFFFFF},
      {"0777", 777},  // decimal, not octal
      {"", std::nullopt},
      {"0", std::nullopt},  // None: no window
      {"0x0", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"4294967296", std::nullopt},  // past 32 bits
      {"0x100000000", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"junk", std::nullopt},
      {"0x", std::nullopt},
      {"0X", std::nullopt},
      {"0x50djunk", std::nullopt},
      {"0x-5", std::nullopt},
      {"0x+5", std::nullopt},
      {"0x0x5", std::nullopt},
      {"00x5", std::nullopt},
      {"5\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes keep an empty string or a stray space visible in a failure.
    EXPECT_EQ(ParseWindowId(c.text), c.id) << "'" << c.text << "'";
  }
}

}  // namespace
