// Animated GIF files of the refreshes, written through giflib: every second refresh, exact, at
// the show's true speed, each frame reduced to what changed since the one before.
#pragma once

#include <memory>
#include <string>

#include "display/host.h"
#include "output/scaler.h"
#include "output/worker_pool.h"

// A GIF of width × height, each pixel of the screen a block of the nearest neighbour; with the
// integer filter (`filter`: nearest or integer) every block of the same size, on black. The file
// grows under a temporary name beside `path` and takes that name once complete. Null, with the
// reason in `problem`, when the file cannot be made.
// The frames are coded on `threads` threads, the calling one of them.
std::unique_ptr<RefreshSink> MakeGifWriter(const std::string& path, int width, int height,
                                           ScaleFilter filter, std::string& problem,
                                           int threads = WorkerPool::DefaultThreads());
