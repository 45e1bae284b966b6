// Recordings: every refresh of the show into a video file through the ffmpeg program, at the
// VGA's own 125875/1796 refreshes a second, scaled to the 4:3 shape of the monitor.
#pragma once

#include <memory>
#include <string>

#include "display/host.h"

constexpr int DefaultRecordWidth = 1280;
constexpr int DefaultRecordHeight = 960;

// A recording is 4:3 (a pixel of the 320 × 200 screen is 1.2 times as tall as wide), from
// 320 × 240 to 3840 × 2880, with even sides as the 4:2:0 colour of an .mp4 needs.
inline bool IsRecordSize(int width, int height) {
  return width * 3 == height * 4 && height % 2 == 0 && width >= 320 && width <= 3840;
}

// Everything that can fail before the show is checked here: the extension (.mp4, .mkv or .gif),
// that a file can be made beside `path`, and that an `ffmpeg` on PATH starts. Null, with the
// reason in `problem`, when one of them fails, and then nothing is written. The recording
// grows under a temporary name beside `path` and takes that name only once ffmpeg has
// completed it, so a failed run leaves no half file behind.
std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, int width, int height,
                                          std::string& problem);
