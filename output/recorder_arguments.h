// The ffmpeg command line of a video: raw frames on its standard input, as the recorder makes
// them for the format, and the format's codec and container into the file.
#pragma once

#include <string>
#include <vector>

#include "output/formats.h"

// The argument vector, "ffmpeg" first, for a recording of `format` at width × height and
// `rate` frames a second (0: the VGA's rate) into `output`. `filtered`: the frames come in a
// look asked for, scaled here.
std::vector<std::string> FfmpegArguments(const RecordFormat& format, int width, int height,
                                         int rate, bool filtered, const std::string& output);
