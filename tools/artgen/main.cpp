// artgen OUTPUT_DIR: paints the show's art, checks it against the limits the show relies on,
// packs it and writes it as C++ source (font_data.cpp, picture_data.cpp, logo_data.cpp,
// sprite_data.cpp) into OUTPUT_DIR. Nothing is written when any piece breaks a limit.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/artgen/artgen.h"
#include "tools/artgen/pack.h"

namespace {

// The 68 entries of the font's Characters string fill glyphs 1..68, so the blank ones begin here;
// a character added there needs this raised by one.
constexpr int FirstBlankGlyph = 69;

struct Checker {
  std::vector<std::string> problems;
  void Fail(const std::string& problem) { problems.push_back(problem); }
  // The pixel count is compared as well as the two sides, because the callers go on to index every
  // pixel. False means the problem is already recorded and the image must not be read.
  bool Size(const IndexedImage& image, int width, int height, const std::string& what) {
    if (image.width == width && image.height == height &&
        image.pixels.size() == static_cast<std::size_t>(width) * height) {
      return true;
    }
    Fail(what + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
         ", not " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
};

// x runs across the whole sheet, where the glyphs stand side by side. With 16 columns each, x = 35
// is glyph 35 / 16 + 1 = 3, column 35 % 16 = 3.
std::string GlyphPlace(int x, int y) {
  return "glyph " + std::to_string(x / GlyphColumns + 1) + " column " +
         std::to_string(x % GlyphColumns) + " row " + std::to_string(y);
}

void CheckFont(const IndexedImage& font, Checker& check) {
  if (!check.Size(font, GlyphCount * GlyphColumns, GlyphRows, "the font sheet")) return;
  for (int y = 0; y < GlyphRows; ++y) {
    for (int x = 0; x < font.width; ++x) {
      const int shade = font.at(x, y);
      if (shade == 0) continue;
      // A shade is packed as the byte 250 + shade. A shade of 6 would wrap from 256 to 0 and be
      // read as a skip, so the range has to hold before Pack runs.
      if (shade > 4) {
        check.Fail("font: shade " + std::to_string(shade) + " outside 1..4 at " + GlyphPlace(x, y));
      } else if (x / GlyphColumns + 1 >= FirstBlankGlyph) {
        check.Fail("font: glyphs 69..74 must stay blank; shade at " + GlyphPlace(x, y));
      } else if (y == 0) {
        check.Fail("font: shade on row 0 leaves no room for the outline at " + GlyphPlace(x, y));
      }
    }
  }
}

void CheckPicture(const PaintedPicture& picture, Checker& check) {
  for (int i = 0; i < PictureColourCount; ++i) {
    const auto& [r, g, b] = picture.palette[i];
    const std::string colour = "picture colour " + std::to_string(PictureFirstColour + i);
    if (r > 63 || g > 63 || b > 63) check.Fail(colour + " has a component over 63");
    // The border brightness that main prints is (r + g + b) / 5, which this limit keeps at 159 / 5
    // = 31 or less. The sum is taken as int, so three bytes cannot wrap.
    if (r + g + b > 159) {
      check.Fail(colour + " has r + g + b = " + std::to_string(r + g + b) + ", over 159");
    }
  }
  if (picture.palette[0] != std::array<std::uint8_t, 3>{0, 0, 0}) {
    check.Fail("picture colour 105 is not black");
  }
  if (!check.Size(picture.image, PictureWidth, PictureHeight, "the picture")) return;
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      const int value = picture.image.at(x, y);
      // Zero means unpainted. In the packed stream the bytes 1..104 are skips, so a pixel with
      // such a value would be decoded as a gap. A byte ends at 255, which makes an upper test
      // needless.
      if (value != 0 && value < PictureFirstColour) {
        check.Fail("picture: value " + std::to_string(value) + " outside 0 and 105..255 at (" +
                   std::to_string(x) + ", " + std::to_string(y) + ")");
      }
    }
  }
}

void CheckLogo(const IndexedImage& logo, Checker& check) {
  if (!check.Size(logo, LogoWidth, LogoHeight, "the logo")) return;
  for (int y = 0; y < LogoHeight; ++y) {
    for (int x = 0; x < LogoWidth; ++x) {
      const int value = logo.at(x, y);
      if (value % 3 != 0 || value > 9) {
        check.Fail("logo: value " + std::to_string(value) + " other than 0, 3, 6, 9 at (" +
                   std::to_string(x) + ", " + std::to_string(y) + ")");
      }
    }
  }
}

void CheckWalker(const std::vector<IndexedImage>& frames, Checker& check) {
  // With a wrong count the loop below would index past the list or leave frames unchecked, so the
  // frames are not looked at.
  if (frames.size() != SpriteFrameCount) {
    check.Fail("the walker has " + std::to_string(frames.size()) + " frames, not " +
               std::to_string(SpriteFrameCount));
    return;
  }
  for (int f = 0; f < SpriteFrameCount; ++f) {
    const std::string frame = "walker frame " + std::to_string(f);
    if (!check.Size(frames[f], SpriteWidth, SpriteHeight, frame)) continue;
    for (int y = 0; y < SpriteHeight; ++y) {
      for (int x = 0; x < SpriteWidth; ++x) {
        if (frames[f].at(x, y) > 5) {
          check.Fail(frame + ": colour " + std::to_string(frames[f].at(x, y)) +
                     " outside 0..5 at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
      }
    }
  }
}

// The stream must decode, the way the show decodes it, to exactly the art it was packed from.
void CheckStream(const std::string& what, const Bytes& decoded, const Bytes& art,
                 const std::string& problem, Checker& check) {
  // The decoder's own message comes first: a decoder that stops early returns a partly filled
  // buffer, and the comparison would say less about the cause.
  if (!problem.empty()) {
    check.Fail(what + ": " + problem);
  } else if (decoded != art) {
    check.Fail(what + ": the stream does not decode to the art");
  }
}

// The bytes of an initialiser, twenty a line.
std::string ArrayBody(const Bytes& bytes) {
  std::ostringstream text;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // Without the cast the text stream would print each uint8_t as a character instead of a
    // number.
    text << (k % 20 == 0 ? "    " : " ") << static_cast<int>(bytes[k]) << ",";
    // The second test closes a last line that is not full: 151 palette entries give seven lines of
    // 20 and one of 11. Empty input gives no text.
    if (k % 20 == 19 || k + 1 == bytes.size()) text << "\n";
  }
  return text.str();
}

std::string ArrayDefinition(const char* name, const Bytes& bytes) {
  return "const std::uint8_t " + std::string(name) + "[] = {\n" + ArrayBody(bytes) + "};\n";
}

// The include stands ahead of the body because the palette tables use the type
// PictureComponentTable, which the generated text does not define itself.
std::string SourceFile(const std::string& what, const std::string& body) {
  return "// Written by tools/artgen, the art generator: change the generator and run it again.\n"
         "// " +
         what + ".\n#include \"assets/art.h\"\n\n" + body;
}

// The size is a sizeof in the generated code, so it follows the array; with elements of one byte
// it equals the stream's length.
std::string StreamFile(const std::string& what, const char* name, const Bytes& stream) {
  return SourceFile(what, ArrayDefinition(name, stream) + "const std::size_t " + name +
                              "Size = sizeof " + name + ";\n");
}

// Takes one component of each colour in palette order, so entry i belongs to colour
// PictureFirstColour + i in all three tables.
std::string PaletteTable(const char* name, const PaintedPicture& picture, int component) {
  Bytes entries;
  for (const auto& colour : picture.palette) entries.push_back(colour[component]);
  return "const PictureComponentTable " + std::string(name) + " = {{\n" + ArrayBody(entries) +
         "}};\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes the buffer, so the test below also catches a write that fails only then, as on
  // a full disk. A failed open ends up in the same branch.
  file.close();
  if (!file) {
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The four pieces of art as painted.
struct Art {
  IndexedImage font;
  PaintedPicture picture;
  IndexedImage logo;
  std::vector<IndexedImage> walker;
};

// The art packed as the show unpacks it, with the bytes each stream must give back.
struct Streams {
  // The cells and the sprites are the unpacked inputs of the font and walker streams, kept for the
  // comparison after decoding. The picture and the logo are compared with the pixels in Art.
  Bytes cells;
  Bytes font;
  Bytes picture;
  Bytes logo;
  Bytes sprites;
  Bytes walker;
};

// Says every problem found and that nothing was written; true when there were any.
bool SaidProblems(const Checker& check) {
  if (check.problems.empty()) return false;
  for (const std::string& problem : check.problems) {
    std::fprintf(stderr, "artgen: %s\n", problem.c_str());
  }
  std::fprintf(stderr, "artgen: nothing written\n");
  return true;
}

void CheckArt(const Art& art, Checker& check) {
  CheckFont(art.font, check);
  CheckPicture(art.picture, check);
  CheckLogo(art.logo, check);
  CheckWalker(art.walker, check);
}

// Expects art that CheckArt has passed, because the packers index fixed sizes and narrow tokens to
// bytes without testing them.
Streams Pack(const Art& art) {
  Streams packed;
  packed.cells = FontCells(art.font);
  packed.font = PackFont(packed.cells);
  packed.picture = PackPicture(art.picture.image.pixels);
  packed.logo = PackRuns(art.logo.pixels);
  for (const IndexedImage& frame : art.walker) {
    // The frames lie end to end: at 20 x 28 = 560 bytes each, frame f begins at byte 560 * f. A
    // run may cross from one frame into the next.
    packed.sprites.insert(packed.sprites.end(), frame.pixels.begin(), frame.pixels.end());
  }
  packed.walker = PackRuns(packed.sprites);
  return packed;
}

// Every stream decodes, as the show decodes it, to exactly what was packed.
void CheckUnpacking(const Art& art, const Streams& packed, Checker& check) {
  std::string problem;
  // CheckStream takes the problem by reference and reads it after all arguments are evaluated, so
  // it sees what the decoder set. Passed by value, it could be copied before the decoder ran.
  CheckStream("font", DecodeFont(packed.font, packed.cells.size(), problem), packed.cells, problem,
              check);
  // The decoders set the problem on failure but never clear it, so an old message would be blamed
  // on the next stream.
  problem.clear();
  const Bytes& pixels = art.picture.image.pixels;
  CheckStream("picture", DecodePicture(packed.picture, pixels.size(), problem), pixels, problem,
              check);
  problem.clear();
  CheckStream("logo", DecodeRuns(packed.logo, art.logo.pixels.size(), problem), art.logo.pixels,
              problem, check);
  problem.clear();
  CheckStream("walker", DecodeRuns(packed.walker, packed.sprites.size(), problem), packed.sprites,
              problem, check);
}

bool WriteSources(const std::string& directory, const Art& art, const Streams& packed) {
  // The && chain stops at the first failed write; files written before it stay in place.
  return WriteFile(directory + "/font_data.cpp",
                   StreamFile("The packed font, 74 glyphs of 16 x 27 cells", "FontStream",
                              packed.font)) &&
         WriteFile(
             directory + "/picture_data.cpp",
             SourceFile("The packed picture, 168 x 140, and its palette of colours 105..255",
                        ArrayDefinition("PictureStream", packed.picture) +
                            "const std::size_t PictureStreamSize = sizeof PictureStream;\n\n" +
                            PaletteTable("PictureRed", art.picture, 0) +
                            PaletteTable("PictureGreen", art.picture, 1) +
                            PaletteTable("PictureBlue", art.picture, 2))) &&
         WriteFile(directory + "/logo_data.cpp",
                   StreamFile("The packed logo, 192 x 30, as (value, count) pairs", "LogoStream",
                              packed.logo)) &&
         WriteFile(directory + "/sprite_data.cpp",
                   StreamFile("The packed walker, 36 frames of 20 x 28, as (colour, count) pairs",
                              "SpriteStream", packed.walker));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUTPUT_DIR\n");
    return 2;
  }
  Art art;
  try {
    // A braced list is evaluated from left to right, so a painter that throws keeps the later ones
    // from running.
    art = {RenderFont(), PaintPicture(), PaintLogo(), PaintWalker()};
  } catch (const ArtgenFailure& failure) {
    std::fprintf(stderr, "artgen: %s\n", failure.what());
    return 1;
  }
  Checker check;
  CheckArt(art, check);
  // Packing starts only with art inside its limits, and the second call below stops the run before
  // a file is opened if a stream does not decode.
  if (SaidProblems(check)) return 1;
  const Streams packed = Pack(art);
  CheckUnpacking(art, packed, check);
  if (SaidProblems(check)) return 1;
  if (!WriteSources(argv[1], art, packed)) return 1;
  const auto& [r, g, b] = art.picture.palette[PictureBorderColour - PictureFirstColour];
  std::printf(
      "artgen: font %zu bytes, picture %zu, logo %zu pairs, walker %zu pairs; "
      "the border colour 147 has brightness %d\n",
      packed.font.size(), packed.picture.size(), packed.logo.size() / 2, packed.walker.size() / 2,
      (r + g + b) / 5);
  return 0;
}
