/*
 * Words a hint for an animation that came out larger than many sites take. PrintSharingLine reads
 * the file's size, keeps the scenes that lie wholly within the recorded refreshes and turns their
 * names into the short ones. SharingLine then divides the bytes among those scenes in proportion
 * to the Measured table and names the scene with the largest share that still fits. An empty line
 * means there is nothing to print.
 */
#include "output/sharing.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "output/formats.h"

namespace {

// Each scene's animation alone (--from SCENE --to SCENE) at the default 640 × 480, seed 7: a
// scene's part of a recording's bytes is taken as its part of these.
struct SceneBytes {
  const char* scene;
  double gif;
  double webp;
};
constexpr SceneBytes Measured[] = {
    {"title", 24541924, 20997878}, {"reveal", 391784, 287762},   {"slide", 3505654, 1842062},
    {"fade", 706942, 285386},      {"ripple", 3871057, 3091844}, {"curtain", 1641182, 1155778},
    {"erosion", 6578257, 3610318}, {"wipes", 661134, 501502},    {"finale", 1580893, 1330164},
};

double Megabytes(double bytes) {
  return bytes / 1e6;
}

const SceneBytes* Find(const std::string& scene) {
  for (const SceneBytes& measured : Measured) {
    if (scene == measured.scene) return &measured;
  }
  return nullptr;
}

}  // namespace

std::string SharingLine(const std::string& path, std::uintmax_t bytes,
                        const std::vector<std::string>& whole) {
  const RecordFormat* format = FindRecordFormat(path);
  if (bytes <= LargestShared || format == nullptr || !IsAnimation(*format)) return "";
  // An animation whose writer is not Gif is weighed by the webp figures.
  const auto part = [gif = format->writer == RecordWriter::Gif](const SceneBytes& scene) {
    return gif ? scene.gif : scene.webp;
  };
  // Scenes without a measurement are left out of the sum and of the choice below, so all is above
  // 0 whenever it divides.
  double all = 0;
  for (const std::string& scene : whole) {
    if (const SceneBytes* measured = Find(scene)) all += part(*measured);
  }
  const SceneBytes* best = nullptr;
  double bestBytes = 0;
  for (const std::string& scene : whole) {
    const SceneBytes* measured = Find(scene);
    if (measured == nullptr) continue;
    // A GIF of 30,000,000 bytes holding slide and fade: slide's share is about 25.0 MB, too large,
    // and fade's 706,942 of 4,212,596 is about 5.0 MB, so fade is suggested.
    const double estimate = static_cast<double>(bytes) * part(*measured) / all;
    if (estimate <= static_cast<double>(SafelyShared) && estimate > bestBytes) {
      best = measured;
      bestBytes = estimate;
    }
  }
  char line[256];
  const int length = std::snprintf(
      line, sizeof line,
      "the recording is %.1f MB, more than many sites take for an animation (%.0f to %.0f MB); ",
      Megabytes(static_cast<double>(bytes)), Megabytes(static_cast<double>(SafelyShared)),
      Megabytes(static_cast<double>(LargestShared)));
  std::string text(line, static_cast<std::size_t>(length));
  if (best == nullptr)
    return text + "a shorter --from/--to range or a smaller --record-size makes less";
  std::snprintf(line, sizeof line, "--from %s --to %s makes about %.1f MB", best->scene,
                best->scene, Megabytes(bestBytes));
  return text + line;
}

void PrintSharingLine(const std::string& path, const std::vector<SceneRun>& ran, std::int64_t first,
                      std::int64_t last) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  // A file whose size cannot be read gets no hint and no error message.
  if (error) return;
  std::vector<std::string> whole;
  for (const SceneRun& scene : ran) {
    // A scene cut at either end is dropped: with refreshes 100 to 500, one running from 90 to 200
    // does not count.
    if (scene.first < first || scene.last > last) continue;
    for (const SceneName& name : SceneNames()) {
      if (std::string(name.operation) == scene.name) whole.emplace_back(name.brief);
    }
  }
  const std::string line = SharingLine(path, bytes, whole);
  if (!line.empty()) std::fprintf(stderr, "bowaluret: %s\n", line.c_str());
}
