#include "output/formats.h"

#include <algorithm>
#include <utility>

namespace {

// H.264 High in 4:2:0 with the index in front: what every player and browser takes. The track
// counts time in 1/125875 s, so that each frame lasts exactly 1796 of its units. The superfast
// preset keeps the show's block pixels sharp at this quality and encodes the flames' noise three
// times as fast as veryfast, whose lookahead runs on one thread; the lookahead of 10 frames
// brings back most of the size that the preset gives away.
constexpr const char* Mp4Codec = "-c:v libx264 -preset superfast -crf 18 -profile:v high";
constexpr const char* Mp4Container = "-movflags +faststart -f mp4";

// FFV1 in 16 slices, which the encoder's threads code side by side.
constexpr const char* MkvCodec = "-c:v ffv1 -level 3 -slices 16 -pix_fmt bgr0";
constexpr const char* MkvContainer = "-f matroska";

// VP9 for pages, at constant quality, in four tile columns (at 1280 pixels the most there are)
// coded side by side on the encoder's threads. The realtime deadline at speed 8 is the fastest:
// speeds 7 to 5 take a third longer and more, the good deadline seven times as long. Tuned for
// screen content the encoder keeps the block pixels' edges at a fifth fewer bytes; at crf 26 the
// file is smaller than the .mp4 and closer to the frames. WebM counts time in milliseconds; the
// stream keeps the exact rate.
constexpr const char* WebmCodec =
    "-c:v libvpx-vp9 -crf 26 -b:v 0 -deadline realtime -cpu-used 8 -tune-content screen -row-mt 1 "
    "-tile-columns 2 -threads 8";
constexpr const char* WebmContainer = "-f webm";

// The sizes: the .mp4's and the .webm's columns of 4 pixels and rows of 4 or 5, sharp, each
// column's edges on even columns; the .mkv, the master, every pixel a whole block of 5 × 6; the
// animations, for posting, as wide as a post's picture, each pixel 2 columns wide.
constexpr RecordFormat Formats[] = {
    {.extension = "mp4",
     .brief = "H.264",
     .codec = Mp4Codec,
     .container = Mp4Container,
     .writer = RecordWriter::Ffmpeg,
     .width = 1280,
     .height = 960,
     .looks = RecordLooks::Any,
     .yuv = true,
     .rate = true,
     .upload = true,
     .timescale = true},
    {.extension = "mkv",
     .brief = "lossless FFV1",
     .codec = MkvCodec,
     .container = MkvContainer,
     .writer = RecordWriter::Ffmpeg,
     .width = 1600,
     .height = 1200,
     .looks = RecordLooks::Any,
     .yuv = false,
     .rate = true,
     .upload = false,
     .timescale = false},
    {.extension = "webm",
     .brief = "VP9",
     .codec = WebmCodec,
     .container = WebmContainer,
     .writer = RecordWriter::Ffmpeg,
     .width = 1280,
     .height = 960,
     .looks = RecordLooks::Any,
     .yuv = true,
     .rate = true,
     .upload = true,
     .timescale = false},
    {.extension = "gif",
     .brief = "every second refresh",
     .codec = "",
     .container = "",
     .writer = RecordWriter::Gif,
     .width = 640,
     .height = 480,
     .looks = RecordLooks::ScreenColours,
     .yuv = false,
     .rate = false,
     .upload = false,
     .timescale = false},
    {.extension = "webp",
     .brief = "lossless",
     .codec = "",
     .container = "",
     .writer = RecordWriter::Webp,
     .width = 640,
     .height = 480,
     .looks = RecordLooks::Any,
     .yuv = false,
     .rate = false,
     .upload = false,
     .timescale = false},
};

// The looks that make no colour the screen does not show: each pixel of the output is one of a
// screen pixel's, or the black of integer's border.
constexpr ScaleFilter ScreenColourLooks[] = {ScaleFilter::Nearest, ScaleFilter::Integer};

}  // namespace

std::string Listed(const std::vector<std::string>& items, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? last : ", ";
    text += items[i];
  }
  return text;
}

std::span<const RecordFormat> RecordFormats() {
  return Formats;
}

const RecordFormat* FindRecordFormat(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const RecordFormat& format : Formats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

bool TakesLook(const RecordFormat& format, ScaleFilter look) {
  if (format.looks == RecordLooks::Any) return true;
  for (const ScaleFilter taken : ScreenColourLooks) {
    if (look == taken) return true;
  }
  return false;
}

std::string FormatList(bool (*pick)(const RecordFormat&), const char* last) {
  std::vector<std::string> endings;
  for (const RecordFormat& format : Formats) {
    if (pick(format)) endings.push_back(std::string(".") + format.extension);
  }
  return Listed(endings, last);
}

std::string LookList(const RecordFormat& format, const char* last) {
  if (format.looks == RecordLooks::Any) return "";
  std::vector<std::string> names;
  for (const ScaleFilter look : ScreenColourLooks) names.emplace_back(FilterName(look));
  return Listed(names, last);
}

std::string BriefList(bool (*pick)(const RecordFormat&)) {
  std::vector<std::string> briefs;
  for (const RecordFormat& format : Formats) {
    if (pick(format)) {
      briefs.push_back(std::string("FILE.") + format.extension + " (" + format.brief + ")");
    }
  }
  return Listed(briefs, " or ");
}

std::string SizeList() {
  std::vector<std::pair<std::string, std::vector<std::string>>> sizes;  // each with its endings
  for (const RecordFormat& format : Formats) {
    const std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    auto same =
        std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == size; });
    if (same == sizes.end()) same = sizes.insert(sizes.end(), {size, {}});
    same->second.push_back(std::string(".") + format.extension);
  }
  std::vector<std::string> parts;
  for (const auto& [size, endings] : sizes) {
    parts.push_back(size + " for " + Listed(endings, " and "));
  }
  return Listed(parts, ", ");
}

std::string LookLimits() {
  std::string text;
  for (const RecordFormat& format : Formats) {
    if (format.looks != RecordLooks::ScreenColours) continue;
    text += std::string(text.empty() ? "" : "; ") + "a ." + format.extension + " only " +
            LookList(format, " or ") + ", which make no new colours";
  }
  return text;
}

std::string RecordSettingsProblem(const std::string& path, const RecordSettings& settings) {
  const RecordFormat* format = FindRecordFormat(path);
  if (format == nullptr) {
    return "cannot record into " + path + ": the name must end in " + FormatList(AnyFormat, " or ");
  }
  const int width = settings.width == 0 ? format->width : settings.width;
  const int height = settings.width == 0 ? format->height : settings.height;
  if (!IsRecordSize(width, height)) {
    return "cannot record at " + std::to_string(width) + "x" + std::to_string(height) +
           ": not a 4:3 size with even sides from 320x240 to 3840x2880";
  }
  if (settings.rate != 0 && !format->rate) {
    return "cannot record " + path +
           " at a rate of its own: an animation keeps the show's times (use " +
           FormatList(TakesRate, " or ") + ")";
  }
  if (settings.evenBlocks && !format->upload) {
    return "cannot record " + path + " at the upload size: it is for " +
           FormatList(TakesUpload, " and ");
  }
  if (settings.evenBlocks && settings.filter) {
    return "cannot record " + path + " at the upload size with the " +
           FilterName(*settings.filter) + " filter: its even blocks are a look of their own";
  }
  if (settings.filter && !TakesLook(*format, *settings.filter)) {
    return "cannot record " + path + " with the " + FilterName(*settings.filter) +
           " filter: it makes colours a ." + format->extension + " cannot hold (use " +
           LookList(*format, " or ") + ", or " + FormatList(TakesEveryLook, " or ") + ")";
  }
  return "";
}
