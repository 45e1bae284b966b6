// The WebP writer, read back by libwebp's decoder: every picture exactly, whatever part of it
// changed and on however many threads, each lasting until the next; and the whole show's file
// against what img2webp makes of the same frames.
#include <gtest/gtest.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/display.h"
#include "output/colours.h"
#include "output/webp_writer.h"
#include "tests/program.h"

namespace {

// Each frame of an animated WebP as libwebp's decoder shows it, as RGBA, and the millisecond it
// ends, to `take` in turn; the canvas's size. False when the decoder cannot read the file.
template <typename Take>
bool ReadFrames(const std::string& path, int& width, int& height, Take take) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const WebPData data = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  WebPAnimInfo info;
  bool read = decoder != nullptr && WebPAnimDecoderGetInfo(decoder, &info);
  width = read ? static_cast<int>(info.canvas_width) : 0;
  height = read ? static_cast<int>(info.canvas_height) : 0;
  while (read && WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* pixels = nullptr;
    int end = 0;
    read = WebPAnimDecoderGetNext(decoder, &pixels, &end) != 0;
    if (read) take(pixels, end);
  }
  WebPAnimDecoderDelete(decoder);
  return read;
}

// Every frame as RGBA, and the millisecond each ends.
struct Animation {
  int width = 0;
  int height = 0;
  std::vector<std::string> frames;
  std::vector<int> ends;
};

Animation Read(const std::string& path) {
  Animation animation;
  ReadFrames(path, animation.width, animation.height, [&](const std::uint8_t* pixels, int end) {
    const std::size_t bytes = std::size_t(4) * animation.width * animation.height;
    animation.frames.emplace_back(reinterpret_cast<const char*>(pixels), bytes);
    animation.ends.push_back(end);
  });
  return animation;
}

struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(PageBytes);
  std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768);
};

// Blocks of 64 colours, each index its own colour; index 255 is never shown.
Picture Blocks() {
  Picture picture;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      picture.pixels[y * ScreenWidth + x] = static_cast<std::uint8_t>((x / 8 + y / 5 * 3) % 64);
    }
  }
  for (int i = 0; i < 256; ++i) {
    picture.dac[3 * i] = static_cast<std::uint8_t>(i & 63);
    picture.dac[3 * i + 1] = static_cast<std::uint8_t>((i * 5) & 63);
    picture.dac[3 * i + 2] = static_cast<std::uint8_t>((i >> 6) * 16 + 3);
  }
  return picture;
}

// The refreshes of the case below, each the one before changed so.
std::vector<Picture> Refreshes() {
  std::vector<Picture> refreshes = {Blocks()};
  const auto next = [&refreshes](auto change) {
    Picture picture = refreshes.back();
    change(picture);
    refreshes.push_back(picture);
  };
  const auto set = [](Picture& picture, int x, int y) {
    std::uint8_t& pixel = picture.pixels[y * ScreenWidth + x];
    pixel = static_cast<std::uint8_t>((pixel + 1) % 64);
  };
  // One pixel on an odd column, and on an odd row of the output at 320 × 240, then at 640 × 480:
  // its frame starts before it.
  next([&](Picture& p) { set(p, 101, 1); });
  next([&](Picture& p) { set(p, 45, 2); });
  next([](Picture&) {});  // the same again: the frame before lasts longer
  // A colour that no pixel shows: the same picture, no frame.
  next([](Picture& p) { p.dac[3 * 255] ^= 1; });
  // Every pixel: the frame drawn whole.
  next([](Picture& p) {
    for (std::uint8_t& pixel : p.pixels) pixel = static_cast<std::uint8_t>((pixel + 7) % 64);
  });
  next([&](Picture& p) { set(p, ScreenWidth - 1, ScreenHeight - 1); });  // the last pixel
  // Two far corners: a frame of nearly the whole picture whose pixels nearly all show through.
  next([&](Picture& p) {
    set(p, 0, 0);
    set(p, ScreenWidth - 2, ScreenHeight - 2);
  });
  // A colour that many pixels show.
  next([](Picture& p) { p.dac[3 * 10 + 1] ^= 32; });
  return refreshes;
}

// The picture at width × height through the nearest neighbour, as RGBA.
std::string Expected(const Picture& picture, int width, int height) {
  std::string rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = (2 * x + 1) * ScreenWidth / (2 * width);
      const int sy = (2 * y + 1) * ScreenHeight / (2 * height);
      const std::uint8_t index = picture.pixels[sy * ScreenWidth + sx];
      for (int c = 0; c < 3; ++c)
        rgba += static_cast<char>(ExpandComponent(picture.dac[3 * index + c]));
      rgba += static_cast<char>(255);
    }
  }
  return rgba;
}

struct SizeCase {
  int width;
  int height;
  int threads;
};

TEST(WebpTest, EveryPictureExactlyUntilTheNext) {
  const std::vector<Picture> refreshes = Refreshes();
  const int firsts[] = {1, 2, 3, 6, 7, 8, 9};  // the refreshes that show a new picture
  const SizeCase cases[] = {{320, 240, 1}, {320, 240, 3}, {640, 480, 1}, {640, 480, 3}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                 std::to_string(c.threads) + " threads");
    const TemporaryFolder folder;
    const std::string path = folder / "show.webp";
    std::string problem;
    std::unique_ptr<RefreshSink> writer =
        MakeWebpWriter(path, c.width, c.height, ScaleFilter::Nearest, problem, c.threads);
    ASSERT_NE(writer, nullptr) << problem;
    for (std::size_t k = 0; k < refreshes.size(); ++k) {
      const Screen screen{refreshes[k].pixels.data(), refreshes[k].dac.data()};
      ASSERT_TRUE(writer->OnRefresh(static_cast<std::int64_t>(k) + 1, screen));
    }
    ASSERT_TRUE(writer->Finish()) << writer->Problem();

    const Animation animation = Read(path);
    EXPECT_EQ(animation.width, c.width);
    EXPECT_EQ(animation.height, c.height);
    ASSERT_EQ(animation.frames.size(), std::size(firsts));
    std::vector<int> ends;
    for (std::size_t f = 0; f < std::size(firsts); ++f) {
      EXPECT_TRUE(animation.frames[f] == Expected(refreshes[firsts[f] - 1], c.width, c.height))
          << "frame " << f;
      const int end = f + 1 < std::size(firsts) ? firsts[f + 1] : 10;
      ends.push_back(static_cast<int>(std::lround((end - 1) * 1796000.0 / 125875)));
    }
    EXPECT_EQ(animation.ends, ends);
  }
}

// The whole show at 320 × 240, the size quickest to check: img2webp -lossless, libwebp's own
// animation encoder at its default effort, makes nothing smaller of the same frames lasting the
// same times.
TEST(WebpTest, Img2webpMakesTheShowsWebpNoSmaller) {
  if (!Installed("img2webp")) GTEST_SKIP() << "img2webp is needed";
  const TemporaryFolder folder;
  const std::string ours = folder / "show.webp";
  const ProgramRun run =
      RunProgram({"--headless", "--seed", "7", "--record", ours, "--record-size", "320x240"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each frame into a lossless WebP of its own, coded at libwebp's fastest, that img2webp reads.
  std::ofstream arguments(folder / "arguments");
  arguments << "-lossless\n";
  WebPConfig config;
  ASSERT_TRUE(WebPConfigInit(&config));
  config.lossless = 1;
  config.method = 0;
  config.quality = 0;
  int frames = 0;
  int start = 0;
  int width = 0;
  int height = 0;
  const bool read = ReadFrames(ours, width, height, [&](const std::uint8_t* rgba, int end) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPMemoryWriter image;
    WebPMemoryWriterInit(&image);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &image;
    const bool coded =
        WebPPictureImportRGBA(&picture, rgba, 4 * width) != 0 && WebPEncode(&config, &picture) != 0;
    const std::string frame = folder / std::to_string(frames++) + ".webp";
    std::ofstream(frame, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.mem), static_cast<std::streamsize>(image.size));
    EXPECT_TRUE(coded) << frame;
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&image);
    arguments << "-d " << end - start << " " << frame << "\n";
    start = end;
  });
  ASSERT_TRUE(read);
  ASSERT_GT(frames, 2000);
  arguments << "-o " << folder / "theirs.webp"
            << "\n";
  arguments.close();
  const std::string command = "img2webp '" + folder / "arguments" + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_LE(std::filesystem::file_size(ours), std::filesystem::file_size(folder / "theirs.webp"));
}

}  // namespace
