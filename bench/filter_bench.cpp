// What each look costs the processor a refresh: the page scaled into a 32-bit framebuffer, as the
// window draws it without a graphics card, at four window sizes. Prints the median and the
// fastest of RUNS refreshes, in milliseconds, on one core.
// Build and run: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
// ninja -C build/release filter_bench && build/release/filter_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/display.h"
#include "output/scaler.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Look {
  const char* name;
  ScaleFilter filter;
};

constexpr Look Looks[] = {{"sharp", ScaleFilter::Sharp},
                          {"nearest", ScaleFilter::Nearest},
                          {"smooth", ScaleFilter::Smooth},
                          {"integer", ScaleFilter::Integer},
                          {"crt", ScaleFilter::Crt}};

constexpr int Sizes[][2] = {{960, 720}, {1280, 960}, {1440, 1080}, {1920, 1440}};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  // A page of many colours, so that no row repeats the one above.
  std::vector<std::uint8_t> pixels(PageBytes);
  for (int i = 0; i < PageBytes; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320 * 3);
  std::uint32_t colours[256];
  for (std::uint32_t i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | (i ^ 0x5A);
  std::printf("%-8s %10s %10s %10s\n", "look", "size", "median ms", "fastest ms");
  for (const Look& look : Looks) {
    for (const auto& size : Sizes) {
      const int width = size[0];
      const int height = size[1];
      std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
      Scaler scaler(width, height, look.filter, 4, ChannelBytes{2, 1, 0});
      std::vector<double> times;
      for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        scaler.Draw(pixels.data(), reinterpret_cast<const std::uint8_t*>(colours), out.data(),
                    width * 4);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::sort(times.begin(), times.end());
      std::printf("%-8s %5dx%-4d %10.2f %10.2f\n", look.name, width, height,
                  times[times.size() / 2], times.front());
    }
  }
  return 0;
}
