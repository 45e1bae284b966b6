// Output files that take their name only when they are complete: each is written under a new
// temporary name beside its target and then renamed over it, so nothing stands half-written at
// the real name and a failed write leaves what was there before.
#pragma once

#include <cstdio>
#include <string>

// Empty when `path` can take an output file: nothing is there yet, or a regular file that the
// output replaces whole. Otherwise why not: a rename would put a file in place of a directory,
// a device, a FIFO or a socket, so those are refused rather than written to.
std::string OutputTargetProblem(const std::string& path);

// A file of its own beside `path` (path.PID-N.part), made new and never an existing one, with
// the permissions of an ordinary new file; null, with errno set, when it cannot be made.
std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temporary);

// Closes the temporary file and renames it to `path`; on any failure the temporary file is
// removed, `problem` says why, and the result is false.
bool CommitTemporary(std::FILE* file, const std::string& temporary, const std::string& path,
                     std::string& problem);
