// PNG files: the program's frames, screenshots of the art and its stills (indexed), the
// window's screenshots (RGB) and the program's icon (RGBA).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/display.h"
#include "display/host.h"

// Writes width × height indices with a palette of 256 entries of 8-bit red, green, blue. The
// file is written under a temporary name and renamed, so it never stands half-written.
bool WriteIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint8_t* palette, std::string& problem);

// Writes width × height pixels of 8-bit red, green, blue, the same way.
bool WriteRgbPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                 std::string& problem);

// Writes width × height pixels of 8-bit red, green, blue and alpha, the same way.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                  std::string& problem);

// Every refresh as DIR/000001.png, DIR/000002.png, …
std::unique_ptr<RefreshSink> MakeFramesWriter(const std::string& directory);

// A frame's name: six digits or more and .png, as the frames writer names them.
bool IsFrameName(const std::string& name);

// Removes the frames of an earlier run from DIR, so that it ends with this run's frames only;
// nothing else there is touched. False, with the reason in `problem`, when one stays.
bool RemoveFrames(const std::string& directory, std::string& problem);
