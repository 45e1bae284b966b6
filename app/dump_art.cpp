// --dump-art: the unpacked art as indexed PNG files whose pixel index is the stored byte, each
// with a palette that shows it the way the show colours it.
#include "app/dump_art.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "assets/art.h"
#include "display/display.h"
#include "display/heap.h"
#include "display/problem.h"
#include "display/setup.h"
#include "hosts/headless_host.h"
#include "output/colours.h"
#include "output/output_file.h"
#include "output/png_writer.h"
#include "scenes/walker.h"

namespace {

// A 6-bit palette of 256 entries, every entry not given magenta so stray values stand out.
struct DumpPalette {
  std::uint8_t dac[256 * 3];
  DumpPalette() {
    for (int i = 0; i < 256; ++i) Set(i, 63, 0, 63);
  }
  void Set(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    dac[3 * i] = r;
    dac[3 * i + 1] = g;
    dac[3 * i + 2] = b;
  }
};

bool Write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
           const DumpPalette& palette, std::string& problem) {
  std::uint8_t expanded[256 * 3];
  ExpandPalette(palette.dac, expanded);
  return WriteIndexedPng(path, width, height, pixels.data(), expanded, problem);
}

// Background dark blue, outline black, the shades a grey ramp up to white, a shade 5 red.
bool WriteFont(const std::string& directory, std::string& problem) {
  constexpr int width = GlyphCount * GlyphColumns;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * GlyphRows);
  for (int g = 1; g <= GlyphCount; ++g) {
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        pixels[static_cast<std::size_t>(r) * width + GlyphColumns * (g - 1) + c] =
            GlyphSet[g][r + GlyphRows * c];
      }
    }
  }
  DumpPalette palette;
  palette.Set(0, 8, 10, 20);
  palette.Set(1, 0, 0, 0);
  palette.Set(2, 22, 22, 24);
  palette.Set(3, 34, 34, 36);
  palette.Set(4, 46, 46, 48);
  palette.Set(5, 63, 63, 63);
  palette.Set(6, 63, 0, 0);
  return Write(directory + "/font.png", width, GlyphRows, pixels, palette, problem);
}

// Unpainted pixels black, the colours 105..255 as the picture palette gives them.
bool WritePicture(const std::string& directory, std::string& problem) {
  DumpPalette palette;
  palette.Set(0, 0, 0, 0);
  for (int i = 105; i <= 255; ++i) palette.Set(i, PictureRed[i], PictureGreen[i], PictureBlue[i]);
  return Write(directory + "/picture.png", PictureWidth, PictureHeight,
               std::vector<std::uint8_t>(Picture, Picture + PictureBytes), palette, problem);
}

// The logo as the flames show it: a mid flame colour, darkened by 3, 6 and 9 steps.
bool WriteLogo(const std::string& directory, std::string& problem) {
  DumpPalette palette;
  palette.Set(0, 52, 30, 10);
  palette.Set(3, 40, 20, 6);
  palette.Set(6, 28, 12, 3);
  palette.Set(9, 14, 5, 0);
  return Write(directory + "/logo.png", LogoWidth, LogoHeight,
               std::vector<std::uint8_t>(Logo, Logo + LogoBytes), palette, problem);
}

// The walker's colours as the title scene loads them; the transparent 101 a dim green.
bool WriteSprites(const std::string& directory, std::string& problem) {
  constexpr int width = SpriteFrameCount * SpriteWidth;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * SpriteHeight);
  for (int f = 0; f < SpriteFrameCount; ++f) {
    for (int j = 0; j < SpriteHeight; ++j) {
      for (int i = 0; i < SpriteWidth; ++i) {
        pixels[static_cast<std::size_t>(j) * width + SpriteWidth * f + i] =
            SpriteFrames[f][i + SpriteWidth * j];
      }
    }
  }
  SetWalkerColours();
  DumpPalette palette;
  for (int i = 99; i <= 104; ++i) {
    std::uint8_t r, g, b;
    GetColor(i, r, g, b);
    palette.Set(i, r, g, b);
  }
  palette.Set(SpriteTransparent, 12, 24, 12);
  return Write(directory + "/sprites.png", width, SpriteHeight, pixels, palette, problem);
}

// The directory is made when its parent exists; it must then take a file.
bool PrepareDirectory(const std::string& directory, std::string& problem) {
  if (const int error = MakeFolder(directory); error != 0 && error != EEXIST) {
    problem = "cannot make the directory " + directory + ": " + std::strerror(error);
    return false;
  }
  if (KindOf(directory) != FileKind::Folder) {
    problem = directory + " is not a directory";
    return false;
  }
  if (const int error = FolderTakesFiles(directory); error != 0) {
    problem = "cannot write into " + directory + ": " + std::strerror(error);
    return false;
  }
  return true;
}

// False, with the reason, when a file cannot be written.
bool DumpArt(const std::string& directory, std::string& problem) {
  // All four names are checked first, so that a name that cannot be written leaves none written.
  for (const char* name : {"font.png", "picture.png", "logo.png", "sprites.png"}) {
    problem = OutputTargetProblem(directory + "/" + name);
    if (!problem.empty()) return false;
  }
  InitDisplayLayer();
  InitArt();
  return WriteFont(directory, problem) && WritePicture(directory, problem) &&
         WriteLogo(directory, problem) && WriteSprites(directory, problem);
}

}  // namespace

int DumpArtInto(const std::string& directory, std::size_t heap) {
  std::string problem;
  if (PrepareDirectory(directory, problem)) {
    // The show's start-up alone, which stops the program where the heap is short.
    std::unique_ptr<Host> host = MakeHeadlessHost();
    ResetMachine();
    UseHost(host.get());
    SetHeapCapacity(heap);
    try {
      if (DumpArt(directory, problem)) return 0;
    } catch (const ShowStopped& stop) {
      return stop.exitCode;
    }
  }
  PrintProblem(problem);
  return 2;
}
