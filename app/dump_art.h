// --dump-art: the unpacked art as indexed PNG files, for looking at it outside the show.
#pragma once

#include <string>

// Takes and unpacks the art as start-up does, then writes DIR/font.png, picture.png, logo.png
// and sprites.png, each pixel index the stored byte. False, with the reason, when a file
// cannot be written.
bool DumpArt(const std::string& directory, std::string& problem);
