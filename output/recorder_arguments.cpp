#include "output/recorder_arguments.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr const char* RefreshRate = "125875/1796";

std::string Size(int width, int height) {
  return std::to_string(width) + ":" + std::to_string(height);
}

// The lossless recording takes the nearest neighbour, so that every pixel keeps one of the
// show's colours exactly.
std::string Filters(int width, int height) {
  return "scale=" + Size(width, height) + ":flags=neighbor";
}

// The options of the format's table, separated by spaces there, each an argument.
void AddOptions(std::vector<std::string>& arguments, const std::string& options) {
  for (std::size_t start = 0; start < options.size();) {
    const std::size_t space = std::min(options.find(' ', start), options.size());
    arguments.push_back(options.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace

std::vector<std::string> FfmpegArguments(const RecordFormat& format, int width, int height,
                                         int rate, bool filtered, const std::string& output) {
  std::vector<std::string> arguments = {"ffmpeg"};
  auto add = [&arguments](std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  // -xerror: without it ffmpeg ends with status 0 even when the disk filled up under it.
  add({"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-xerror"});
  // The refreshes come as raw frames on its standard input: scaled 4:2:0 YUV, or the 320 × 200
  // RGB screen, or in a look asked for RGB already scaled.
  const bool screen = !format.yuv && !filtered;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (format.yuv) {
    add({"-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size});
  } else if (screen) {
    add({"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", "320x200"});
  } else {
    add({"-f", "rawvideo", "-pixel_format", "rgb0", "-video_size", size});
  }
  add({"-framerate", rate == 0 ? RefreshRate : std::to_string(rate), "-i", "pipe:0"});
  // Every frame given is one frame of the file: none doubled, none dropped.
  add({"-fps_mode", "passthrough"});
  if (screen) add({"-vf", Filters(width, height)});
  if (format.yuv) add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
  AddOptions(arguments, format.codec);
  if (format.timescale) {
    add({"-video_track_timescale", rate == 0 ? "125875" : std::to_string(rate)});
  }
  AddOptions(arguments, format.container);
  // The output always as a file: a name such as "-y" or "x|y" is a name and nothing else.
  add({"-y", "file:" + output});
  return arguments;
}
