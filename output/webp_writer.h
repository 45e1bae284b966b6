// Animated WebP files of the refreshes, lossless, coded by libwebp: every refresh, exact, with
// frame times in milliseconds that keep the show's true speed.
#pragma once

#include <memory>
#include <string>

#include "display/host.h"
#include "output/scaler.h"
#include "output/worker_pool.h"

// A WebP of width × height, the screen scaled with `filter` (nearest: each pixel of the screen
// a block). The file is written as its frames are coded, under a temporary name beside `path`,
// which it takes once complete. The frames are coded on `threads` threads, the calling one of
// them. Null, with the reason in `problem`, when the file cannot be made.
std::unique_ptr<RefreshSink> MakeWebpWriter(const std::string& path, int width, int height,
                                            ScaleFilter filter, std::string& problem,
                                            int threads = WorkerPool::DefaultThreads());
