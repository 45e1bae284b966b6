// Written by tools/artgen, the art generator: the packed logo, 192 x 30, as (value, count) pairs. Change the generator and run it
// again rather than editing this file.
#include "assets/art.h"

const std::uint8_t LogoStream[] = {
    0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
    0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
    0, 255, 0, 255, 0, 150,
};
const std::size_t LogoStreamSize = sizeof LogoStream;
