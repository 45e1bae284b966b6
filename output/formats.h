// The recording formats, one row each: the name's ending, its own size, the looks, rate and
// size it takes, which writer makes it and, for a video, ffmpeg's codec settings. The recorder,
// the checks of the command line and their messages, --help and the tests that hold the manual
// page and the README to it all read this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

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

// What makes a format's file: an ffmpeg process fed raw frames, or a writer of the program's own.
enum class RecordWriter { Ffmpeg, Gif, Webp };

// The looks (--record-filter) a format takes.
enum class RecordLooks {
  Any,
  ScreenColours,  // only those that make no colour the screen does not show: nearest, integer
};

struct RecordFormat {
  const char* extension;  // the name's ending after the dot, in lower case: "mp4"
  const char* brief;      // what it holds, for --help: "H.264"
  // ffmpeg's options for the codec, then for the container (after the timescale's), separated
  // by spaces; empty for an animation.
  const char* codec;
  const char* container;
  RecordWriter writer;
  int width;  // its own size
  int height;
  RecordLooks looks;
  // The frames go to ffmpeg as 4:2:0, made here; otherwise as RGB: the 320 × 200 screen, which
  // ffmpeg scales by the nearest neighbour, or a look asked for scaled here.
  bool yuv;
  bool rate;    // takes a rate of its own (--record-rate)
  bool upload;  // takes the upload size (--record-size upload)
  // The container counts time in the frames' own units, 1/125875 s or the rate asked for.
  bool timescale;
};

// Which formats a list names.
inline bool AnyFormat(const RecordFormat&) {
  return true;
}
inline bool IsVideo(const RecordFormat& format) {
  return format.writer == RecordWriter::Ffmpeg;
}
inline bool IsAnimation(const RecordFormat& format) {
  return format.writer != RecordWriter::Ffmpeg;
}
inline bool TakesRate(const RecordFormat& format) {
  return format.rate;
}
inline bool TakesUpload(const RecordFormat& format) {
  return format.upload;
}
inline bool TakesEveryLook(const RecordFormat& format) {
  return format.looks == RecordLooks::Any;
}

// Every format, in the order --help and the manual list them.
std::span<const RecordFormat> RecordFormats();

// The format whose ending `path` has, in either case; null for none.
const RecordFormat* FindRecordFormat(const std::string& path);

// Whether the format takes the look.
bool TakesLook(const RecordFormat& format, ScaleFilter look);

// The items as "a, b or c", `last` (" or ", " and ", ", ") before the last one.
std::string Listed(const std::vector<std::string>& items, const char* last);

// The endings of the formats `pick` chooses, as Listed: ".mp4, .mkv or .webm".
std::string FormatList(bool (*pick)(const RecordFormat&), const char* last);

// The formats `pick` chooses with what each holds, as --help names them: "FILE.mp4 (H.264),
// FILE.mkv (lossless FFV1) or FILE.webm (VP9)".
std::string BriefList(bool (*pick)(const RecordFormat&));

// Each format's own size with the formats of that size, in the order of the first of them:
// "1280x960 for .mp4 and .webm, 1600x1200 for .mkv, 640x480 for .gif and .webp".
std::string SizeList();

// The looks a format takes where it takes only some, as "nearest or integer"; empty for one
// that takes every look.
std::string LookList(const RecordFormat& format, const char* last);

// The formats that take only some looks, with those looks and why: "a .gif only nearest or
// integer, which make no new colours".
std::string LookLimits();

struct RecordSettings {
  int width = 0;  // 0: the format's own size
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

// Empty when `path` names a format and the settings suit it; otherwise why not. These are the
// command line's faults; the file's come with MakeRecorder (output/recorder.h).
std::string RecordSettingsProblem(const std::string& path, const RecordSettings& settings);
