// The GIF's own LZW coder, read back by giflib's decoder: every pixel comes back as one of its
// two indices across clears, full tables and every code width, in no more bytes than giflib's
// coder takes; and the whole show's GIF against what gifsicle -O3 makes of it.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "output/gif_lzw.h"
#include "output/gif_writer.h"
#include "tests/program.h"

namespace {

// A file of one image of `width` × `height` pixels whose table has 1 << `bits` colours, holding
// `data` as the image's codes.
std::vector<GifByteType> Wrap(int width, int height, int bits,
                              const std::vector<std::uint8_t>& data) {
  std::vector<GifByteType> file = {'G', 'I', 'F', '8', '9', 'a'};
  const auto word = [&file](int value) {
    file.push_back(static_cast<GifByteType>(value));
    file.push_back(static_cast<GifByteType>(value >> 8));
  };
  word(width);
  word(height);
  file.push_back(static_cast<GifByteType>(0x80 | (bits - 1)));
  file.push_back(0);
  file.push_back(0);
  for (int i = 0; i < 3 << bits; ++i) file.push_back(static_cast<GifByteType>(i));
  file.push_back(',');
  word(0);
  word(0);
  word(width);
  word(height);
  file.push_back(0);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(';');
  return file;
}

struct Reading {
  const std::vector<GifByteType>* bytes;
  std::size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* reading = static_cast<Reading*>(gif->UserData);
  const std::size_t left = reading->bytes->size() - reading->at;
  const std::size_t n = std::min(left, static_cast<std::size_t>(count));
  std::memcpy(into, reading->bytes->data() + reading->at, n);
  reading->at += n;
  return static_cast<int>(n);
}

// The file's one image as giflib decodes it; empty where giflib cannot.
std::vector<std::uint8_t> Decode(const std::vector<GifByteType>& file) {
  Reading reading = {&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reading, ReadBytes, &error);
  if (gif == nullptr) return {};
  std::vector<std::uint8_t> pixels;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& image = gif->SavedImages[0];
    pixels.assign(image.RasterBits,
                  image.RasterBits + std::size_t(image.ImageDesc.Width) * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, &error);
  return pixels;
}

int Append(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* file = static_cast<std::vector<GifByteType>*>(gif->UserData);
  file->insert(file->end(), bytes, bytes + count);
  return count;
}

// The bytes of the same image coded by giflib, which clears its table whenever it is full.
std::size_t GiflibSize(const std::vector<std::uint8_t>& pixels, int width, int bits) {
  std::vector<GifByteType> file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, Append, &error);
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  const int height = static_cast<int>(pixels.size()) / width;
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  const std::size_t start = file.size();
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  for (int y = 0; y < height; ++y) {
    EGifPutLine(gif, const_cast<GifPixelType*>(&pixels[std::size_t(y) * width]), width);
  }
  const std::size_t end = file.size();
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return end - start;
}

// The same numbers on every run.
struct Numbers {
  std::uint32_t state;
  int Below(int n) {
    state = state * 1664525 + 1013904223;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

struct Picture {
  const char* name;
  int bits;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> others;
  int percentOfGiflib = 100;  // the most our coder may take of giflib's bytes
};

// Pictures that take the coder through its paths: strings that only grow, tables that fill at
// once and keep filling, a table that goes on fitting once full, every code width, and pixels of
// two indices, with the others as the pixels where a pixel has one.
std::vector<Picture> Pictures() {
  Numbers numbers = {7};
  std::vector<Picture> pictures;
  pictures.reserve(8);
  const auto add = [&pictures](const char* name, int bits, int width, int height, auto index) {
    Picture picture = {name, bits, width, height, {}, {}, 100};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        picture.pixels.push_back(static_cast<std::uint8_t>(index(x, y)));
    }
    picture.others = picture.pixels;
    pictures.push_back(picture);
    return &pictures.back();
  };
  add("one index", 2, 1000, 400, [](int, int) { return 1; });
  add("noise of 2 indices", 2, 300, 300, [&](int, int) { return numbers.Below(2); });
  add("noise of 8 indices", 3, 300, 300, [&](int, int) { return numbers.Below(8); });
  add("noise of 256 indices", 8, 400, 400, [&](int, int) { return numbers.Below(256); });
  std::vector<std::uint8_t> block(64 * 64);
  for (std::uint8_t& index : block) index = static_cast<std::uint8_t>(numbers.Below(32));
  add("one block of noise again and again", 5, 64, 4096, [&](int x, int y) {
    return block[y % 64 * 64 + x];
  })->percentOfGiflib = 80;
  std::vector<std::uint8_t> rows(640 * 240);
  for (std::uint8_t& index : rows) index = static_cast<std::uint8_t>(numbers.Below(64));
  add("noise, each row twice", 6, 640, 480, [&](int x, int y) { return rows[y / 2 * 640 + x]; });
  // A striped picture in 15 indices, half its pixels given as transparent (index 15) with their
  // stripe's index as the other.
  Picture* stripes = add("stripes, half of them either", 4, 320, 200,
                         [&](int x, int) { return numbers.Below(2) == 0 ? 15 : x / 4 % 15; });
  stripes->percentOfGiflib = 50;
  for (std::size_t i = 0; i < stripes->pixels.size(); ++i) {
    stripes->others[i] = static_cast<std::uint8_t>(i % 320 / 4 % 15);
  }
  return pictures;
}

TEST(GifTest, GiflibDecodesEveryPixelAsOneOfItsIndices) {
  for (const Picture& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    const std::vector<std::uint8_t> data = CodeGifPixels(
        picture.pixels.data(), picture.others.data(), picture.pixels.size(), picture.bits);
    ASSERT_EQ(data.front(), picture.bits);
    EXPECT_EQ(data.back(), 0);
    const std::vector<std::uint8_t> decoded =
        Decode(Wrap(picture.width, picture.height, picture.bits, data));
    ASSERT_EQ(decoded.size(), picture.pixels.size());
    int wrong = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      wrong += decoded[i] != picture.pixels[i] && decoded[i] != picture.others[i] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The table kept where it goes on fitting, the strings that follow either index, and the runs
// grown a pixel a string as giflib grows them: never more bytes than giflib's coder, and far
// fewer where a table once full fits the rest, or where either index may be taken.
TEST(GifTest, CodesInNoMoreBytesThanGiflib) {
  for (const Picture& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    const std::size_t ours = CodeGifPixels(picture.pixels.data(), picture.others.data(),
                                           picture.pixels.size(), picture.bits)
                                 .size();
    const std::size_t giflib = GiflibSize(picture.pixels, picture.width, picture.bits);
    EXPECT_LE(ours * 100, giflib * picture.percentOfGiflib);
  }
}

// Every frame lasts until the next one starts, however many threads code them: on one thread
// too, where no worker takes a frame, the newest waits for its end. Frames are taken at every
// second refresh, 2 × 1796/125875 s apart, in hundredths of a second; the fourth taken repeats
// the third and lengthens it.
TEST(GifTest, EachFrameLastsUntilTheNextOnAnyNumberOfThreads) {
  std::vector<std::uint8_t> dac(256 * 3, 0);
  dac[3] = 63;
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<std::uint8_t> pixels(320 * 200, 0);
    const TemporaryFolder folder;
    const std::string path = folder / "frames.gif";
    std::string problem;
    std::unique_ptr<RefreshSink> writer =
        MakeGifWriter(path, 320, 240, ScaleFilter::Nearest, problem, threads);
    ASSERT_NE(writer, nullptr) << problem;
    for (int refresh = 1; refresh <= 10; ++refresh) {
      if (refresh % 2 == 1 && refresh != 7) pixels[static_cast<std::size_t>(refresh)] = 1;
      ASSERT_TRUE(writer->OnRefresh(refresh, Screen{pixels.data(), dac.data()}));
    }
    ASSERT_TRUE(writer->Finish()) << writer->Problem();
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    std::vector<int> delays;
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock control = {};
      DGifSavedExtensionToGCB(gif, i, &control);
      delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    EXPECT_EQ(delays, (std::vector<int>{3, 3, 5, 3}));
  }
}

// The whole show at 320 × 240, the size quickest to check: gifsicle's -O3, which searches the
// frames for its own rectangles, transparency and tables and codes them afresh, makes nothing
// smaller of it.
TEST(GifTest, GifsicleMakesTheShowsGifNoSmaller) {
  if (!Installed("gifsicle")) GTEST_SKIP() << "gifsicle is needed";
  const TemporaryFolder folder;
  const std::string ours = folder / "show.gif";
  const std::string optimized = folder / "optimized.gif";
  const ProgramRun run =
      RunProgram({"--headless", "--seed", "7", "--record", ours, "--record-size", "320x240"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string command = "gifsicle -O3 '" + ours + "' -o '" + optimized + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_LE(std::filesystem::file_size(ours), std::filesystem::file_size(optimized));
}

}  // namespace
