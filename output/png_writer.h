// PNG files: the program's frames, screenshots of the art and its stills (indexed), the
// window's screenshots (RGB) and the program's icon (RGBA).
#pragma once

#include <cstdint>
#include <string>

#include "output/output_file.h"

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

// The same into a file made and not yet committed, for an output that commits it itself; false,
// with the file failed, when the image cannot be written.
bool WriteIndexedPng(OutputFile& file, int width, int height, const std::uint8_t* pixels,
                     const std::uint8_t* palette);
bool WriteRgbPng(OutputFile& file, int width, int height, const std::uint8_t* pixels);
