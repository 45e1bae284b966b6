// --dump-art: the unpacked art as indexed PNG files, for looking at it outside the show.
#pragma once

#include <cstddef>
#include <string>

// Makes the directory where its parent exists, takes and unpacks the art as start-up does with a
// heap of `heap` bytes, then writes DIR/font.png, picture.png, logo.png and sprites.png, each
// pixel index the stored byte. The exit code: 0; 2 once it has said why the directory or a file
// cannot be written; or that of a stop, which a heap too short for the art makes.
int DumpArtInto(const std::string& directory, std::size_t heap);
