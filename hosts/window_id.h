// An X11 window's id as text, as a screen saver hands it over in XSCREENSAVER_WINDOW: the X
// protocol's ids are 32 bits, and anything else in the text is no id at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Decimal digits, or hexadecimal ones after 0x or 0X, of a value from 1 to 2^32 - 1, and nothing
// else: no sign, space or octal; empty where the text is not such an id.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);
