// What to say after an animation too large for the sites where animations are posted: a part of
// the show that fits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "show/show.h"

// Past this many bytes many sites take no animation: their limits lie between 10 and 15 MB.
constexpr std::uintmax_t LargestShared = 15'000'000;
// A part suggested instead is one estimated to fit the strictest of them.
constexpr std::uintmax_t SafelyShared = 10'000'000;

// The line for an animation of `bytes` written into `path` that holds the scenes `whole` (their
// short names, as --from takes them) from start to end; empty for a file of at most
// LargestShared bytes or one that is not an animation of the formats' table. It suggests the scene
// of `whole` estimated to make the largest file within SafelyShared, each scene's part of the bytes
// taken as in the whole show at the default size; or a shorter range or a smaller size where none
// is.
std::string SharingLine(const std::string& path, std::uintmax_t bytes,
                        const std::vector<std::string>& whole);

// Prints that line on stderr, if there is one, for the file at `path` after a run whose scenes
// ended as `ran` and whose outputs covered refreshes `first` to `last`.
void PrintSharingLine(const std::string& path, const std::vector<SceneRun>& ran, std::int64_t first,
                      std::int64_t last);
