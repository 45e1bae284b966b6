// The art of the show: the packed streams built into the program, the buffers they unpack into
// at start-up, the picture palette and the two text styles.
#pragma once

#include <cstddef>
#include <cstdint>

// Glyphs 1..74 (entry 0 unused), 16 columns × 27 rows each, column-major: column c, row r of a
// glyph is byte r + 27·c. Values: 0 background, 1 outline, 2..6 body shades.
constexpr int GlyphCount = 74;
constexpr int GlyphColumns = 16;
constexpr int GlyphRows = 27;
constexpr int GlyphBytes = GlyphColumns * GlyphRows;
extern std::uint8_t* GlyphSet[GlyphCount + 1];

// 168 × 140, row-major, laid over the screen area x 97..264, y 15..154. 0 is unpainted,
// otherwise a colour 105..255 of the picture palette; the painting leaves out colour 147, the
// colour of the frame the reveal draws around it.
constexpr int PictureWidth = 168;
constexpr int PictureHeight = 140;
constexpr int PictureBytes = PictureWidth * PictureHeight;
constexpr int PictureLeft = 97;
constexpr int PictureTop = 15;
constexpr int PictureRight = PictureLeft + PictureWidth - 1;
constexpr int PictureBottom = PictureTop + PictureHeight - 1;
constexpr int PictureFirstColour = 105;
constexpr int PictureColourCount = 256 - PictureFirstColour;
constexpr int PictureBorderColour = 147;
extern std::uint8_t* Picture;

// 192 × 30, row-major; 0 transparent, other values are subtracted from the colour underneath.
constexpr int LogoWidth = 192;
constexpr int LogoHeight = 30;
constexpr int LogoBytes = LogoWidth * LogoHeight;
extern std::uint8_t* Logo;

// 36 frames of 20 × 28, row-major, of a figure walking to the right; 101 is transparent.
constexpr int SpriteFrameCount = 36;
constexpr int SpriteWidth = 20;
constexpr int SpriteHeight = 28;
constexpr int SpriteBytes = SpriteWidth * SpriteHeight;
constexpr std::uint8_t SpriteTransparent = 101;
extern std::uint8_t* SpriteFrames[SpriteFrameCount];

// One component of the picture palette, indexed by colour 105..255.
struct PictureComponentTable {
  std::uint8_t entries[PictureColourCount];
  constexpr std::uint8_t operator[](int colour) const {
    return entries[colour - PictureFirstColour];
  }
};
extern const PictureComponentTable PictureRed;
extern const PictureComponentTable PictureGreen;
extern const PictureComponentTable PictureBlue;

// A mode byte and four colour bytes: 0 adds, 1 subtracts, 2..255 paints with the style's bytes.
struct TextStyle {
  std::uint8_t bytes[5];
};
extern const TextStyle TitleStyle;
extern const TextStyle CreditsStyle;

// The packed streams.
extern const std::uint8_t FontStream[];
extern const std::size_t FontStreamSize;
extern const std::uint8_t PictureStream[];
extern const std::size_t PictureStreamSize;
extern const std::uint8_t LogoStream[];  // (value, count) pairs
extern const std::size_t LogoStreamSize;
extern const std::uint8_t SpriteStream[];  // (colour, count) pairs
extern const std::size_t SpriteStreamSize;

// Graphics mode, the three pages taken and all four cleared, then every piece of art taken from
// the heap and unpacked.
void InitArt();

// The unpackers of the built-in streams, and of any stream in the same format. A stream that
// would run past its buffer stops writing at the buffer's end; pixels a stream leaves unset keep
// what they held (the font and the picture are cleared first, the logo and the frames are not).
void UnpackFont();
void UnpackFont(const std::uint8_t* stream, std::size_t size);
void UnpackPicture();
void UnpackPicture(const std::uint8_t* stream, std::size_t size);
void UnpackLogo();
void UnpackLogo(const std::uint8_t* stream, std::size_t size);
void UnpackSprites();
void UnpackSprites(const std::uint8_t* stream, std::size_t size);
// The logo's last use is in the picture reveal; its block goes back to the heap.
void ReleaseLogo();
