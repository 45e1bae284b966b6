// Recordings: every refresh of the show into a video file through the ffmpeg program, at the
// VGA's own 125875/1796 refreshes a second or at a site's capped rate, or into an animation
// (GIF, WebP) written here; all scaled to the 4:3 shape of the monitor. What each format is and
// takes is its row of output/formats.h.
#pragma once

#include <memory>
#include <string>

#include "display/host.h"
#include "output/formats.h"

// Everything that can fail before the show is checked here: RecordSettingsProblem, that a file
// can be made beside `path`, and for a video that an `ffmpeg` on PATH starts. Null, with the reason
// in `problem`, when one of them fails, and then nothing is written. The recording grows under a
// temporary name beside `path` and takes that name only once complete, so a failed run leaves no
// half file behind.
std::unique_ptr<RefreshSink> MakeRecorder(const std::string& path, const RecordSettings& settings,
                                          std::string& problem);
