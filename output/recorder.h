// Recordings: every refresh of the show into a video file through the ffmpeg program, at the
// VGA's own 125875/1796 refreshes a second or at a site's capped rate, or into an animation
// (GIF, WebP) written here; all scaled to the 4:3 shape of the monitor.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display/host.h"
#include "output/scaler.h"

// A recording is 4:3 (a pixel of the 320 × 200 screen is 1.2 times as tall as wide), from
// 320 × 240 to 3840 × 2880, with even sides as the 4:2:0 colour of an .mp4 needs.
inline bool IsRecordSize(int width, int height) {
  return width * 3 == height * 4 && height % 2 == 0 && width >= 320 && width <= 3840;
}

// The upload size for video sites: 2160 lines, 4:3.
constexpr int UploadWidth = 2880;
constexpr int UploadHeight = 2160;

// The fastest a video made for a capped site may run: below the VGA's 70.086 Hz.
constexpr int MaxRecordRate = 70;

struct RecordSettings {
  int width = 0;  // 0: the format's own size (RecordDefaultSize)
  int height = 0;
  // Every pixel of the screen a block of the nearest neighbour with its edges on even rows and
  // columns, so that 4:2:0 colour never crosses one: the upload size's scaling (.mp4, .webm).
  bool evenBlocks = false;
  // Frames a second of a video (.mp4, .mkv, .webm): frame k shows the refresh that a screen of
  // this rate would show at k / rate seconds. 0: every refresh, at the VGA's rate.
  int rate = 0;
  // The look of the window, F12 and --still instead of the format's own: every frame the screen
  // as the scaler draws it with this filter at the recording's size (an .mp4 and a .webm then
  // converted to 4:2:0, a .webp lossless). A .gif takes only nearest and integer, which make no
  // colour a GIF's table cannot hold; the upload size none, its even blocks being a look of
  // their own.
  std::optional<ScaleFilter> filter = std::nullopt;
};

// Each format's own size: .mp4 and .webm 1280 × 960, .mkv 1600 × 1200, .gif and .webp
// 640 × 480; false for a name of no format.
bool RecordDefaultSize(const std::string& path, int& width, int& height);

// Empty when `path` names a format (.mp4, .mkv, .webm, .gif or .webp) and the settings suit it;
// otherwise why not. These are the command line's faults; the file's come with MakeRecorder.
std::string RecordSettingsProblem(const std::string& path, const RecordSettings& settings);

// Everything that can fail before the show is checked here: RecordSettingsProblem, that a file
// can be made beside `path`, and for a video that an `ffmpeg` on PATH starts. Null, with the reason
// in `problem`, when one of them fails, and then nothing is written. The recording grows under a
// temporary name beside `path` and takes that name only once complete, so a failed run leaves no
// half file behind.
std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, const RecordSettings& settings,
                                          std::string& problem);
