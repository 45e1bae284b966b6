// The window's screenshots.
#include "hosts/window_screenshot.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "display/display.h"
#include "output/files.h"
#include "output/screenshot.h"

namespace {

// Runs on the worker thread that Save starts, with its own copies of the pixels and the palette,
// so the caller may reuse its buffers once Save returns. The outcome goes to stderr alone.
void Write(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& dac,
           const std::string& path, ScaleFilter filter) {
  std::string problem;
  if (WriteScreenshot(path, pixels.data(), dac.data(), filter, problem)) {
    std::fprintf(stderr, "bowaluret: screenshot saved as %s\n", AbsolutePath(path).c_str());
  } else {
    std::fprintf(stderr, "bowaluret: %s\n", problem.c_str());
  }
}

}  // namespace

void ScreenshotWriter::Save(const std::uint8_t* pixels, const std::uint8_t* palette,
                            std::int64_t number, ScaleFilter filter) {
  // Assigning to a thread that is still joinable would terminate the program, so a second Save
  // first waits for the one before.
  Wait();
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char name[80];
  std::snprintf(name, sizeof name, "bowaluret-%s-r%06lld.png", stamp,
                static_cast<long long>(number));
  thread_ =
      std::thread(Write, std::vector<std::uint8_t>(pixels, pixels + PageBytes),
                  std::vector<std::uint8_t>(palette, palette + 768), std::string(name), filter);
}

void ScreenshotWriter::Wait() {
  // Not joinable before the first Save or after a join, so repeated calls return at once.
  if (thread_.joinable()) thread_.join();
}
