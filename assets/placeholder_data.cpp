// Empty streams until the generator writes the art.
#include "assets/art.h"

// Each stream holds one byte because C++ has no empty arrays; its size of 0 keeps the unpackers
// from reading it.
const std::uint8_t FontStream[] = {0};
const std::size_t FontStreamSize = 0;
const std::uint8_t PictureStream[] = {0};
const std::size_t PictureStreamSize = 0;
const std::uint8_t LogoStream[] = {0};
const std::size_t LogoStreamSize = 0;
const std::uint8_t SpriteStream[] = {0};
const std::size_t SpriteStreamSize = 0;
// The empty braces set every palette entry to 0.
const PictureComponentTable PictureRed = {};
const PictureComponentTable PictureGreen = {};
const PictureComponentTable PictureBlue = {};
