// A line per refresh with a hash of what it showed: the golden runs compare these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host.h"

// FNV-1a, 64 bits, over the 64,000 indices of the screen and then its 768 DAC components.
std::uint64_t HashScreen(const Screen& screen);

// "number<TAB>hash", the hash as 16 hex digits: a line of --hashes, without its newline.
std::string HashLine(std::int64_t number, const Screen& screen);

// Writes "number<TAB>hash" lines, the hash as 16 hex digits, to a temporary file made at once,
// which Finish renames to `path`. Problem() is not empty at once when `path` cannot take the
// file (a directory, a device, a missing or read-only folder).
std::unique_ptr<RefreshSink> MakeRefreshHashWriter(const std::string& path);
