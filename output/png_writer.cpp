// PNG files through libpng.
#include "output/png_writer.h"

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "output/colours.h"
#include "output/output_file.h"

namespace {

// libpng's errors end the file's writing, which then says why in one line of its own; nothing
// of libpng's goes to stderr.
extern "C" void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

struct PngFile {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

// Pixels of one channel are indices into the palette; three are red, green and blue; four are
// those and alpha.
bool WriteRows(PngFile& out, int width, int height, int channels, const std::uint8_t* pixels,
               const std::uint8_t* palette) {
  if (setjmp(png_jmpbuf(out.png))) return false;
  png_init_io(out.png, out.file);
  if (palette != nullptr) {
    // Frames are many and large: fast compression, no row filters on indexed data.
    png_set_compression_level(out.png, 1);
    png_set_filter(out.png, 0, PNG_FILTER_NONE);
  }
  const int type = channels == 1   ? PNG_COLOR_TYPE_PALETTE
                   : channels == 3 ? PNG_COLOR_TYPE_RGB
                                   : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(out.png, out.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }
    png_set_PLTE(out.png, out.info, colours, 256);
  }
  png_write_info(out.png, out.info);
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    png_write_row(out.png, const_cast<png_bytep>(pixels + y * rowBytes));
  }
  png_write_end(out.png, out.info);
  return true;
}

bool WritePng(const std::string& path, int width, int height, int channels,
              const std::uint8_t* pixels, const std::uint8_t* palette, std::string& problem) {
  std::string temporary;
  PngFile out;
  out.file = CreateTemporaryBeside(path, temporary);
  if (out.file == nullptr) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (out.png != nullptr) out.info = png_create_info_struct(out.png);
  if (out.info == nullptr || !WriteRows(out, width, height, channels, pixels, palette)) {
    std::remove(temporary.c_str());
    problem = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  std::FILE* file = out.file;
  out.file = nullptr;
  return CommitTemporary(file, temporary, path, problem);
}

class FramesWriter final : public RefreshSink {
 public:
  explicit FramesWriter(std::string directory) : directory_(std::move(directory)) {}

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    char name[32];
    std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(number));
    std::uint8_t palette[768];
    ExpandPalette(screen.palette, palette);
    return WriteIndexedPng(directory_ + name, ScreenWidth, ScreenHeight, screen.pixels, palette,
                           problem_);
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return problem_; }

 private:
  std::string directory_;
  std::string problem_;
};

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint8_t* palette, std::string& problem) {
  return WritePng(path, width, height, 1, pixels, palette, problem);
}

bool WriteRgbPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                 std::string& problem) {
  return WritePng(path, width, height, 3, pixels, nullptr, problem);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                  std::string& problem) {
  return WritePng(path, width, height, 4, pixels, nullptr, problem);
}

std::unique_ptr<RefreshSink> MakeFramesWriter(const std::string& directory) {
  return std::make_unique<FramesWriter>(directory);
}

bool IsFrameName(const std::string& name) {
  const std::size_t digits = name.size() - 4;
  if (name.size() < 10 || name.compare(digits, 4, ".png") != 0) return false;
  return name.find_first_not_of("0123456789") == digits;
}

bool RemoveFrames(const std::string& directory, std::string& problem) {
  DIR* folder = opendir(directory.c_str());
  if (folder == nullptr) {
    problem = "cannot read " + directory + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> frames;
  while (const dirent* entry = readdir(folder)) {
    if (IsFrameName(entry->d_name)) frames.emplace_back(entry->d_name);
  }
  closedir(folder);
  const std::string folderPath = directory + "/";
  for (const std::string& frame : frames) {
    const std::string path = folderPath + frame;
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      problem = "cannot remove the earlier frame " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
