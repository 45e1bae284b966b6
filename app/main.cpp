// Program entry: the command line, the host, the outputs, then the show.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/heap.h"
#include "display/host.h"
#include "hosts/window_host.h"
#include "output/output_file.h"
#include "output/png_writer.h"
#include "output/recorder.h"
#include "output/refresh_hashes.h"
#include "app/dump_art.h"
#include "app/options.h"
#include "show/show.h"

namespace {

constexpr const char* Version = "bowaluret 1.0.0";

// One line, whatever bytes a name on the command line holds.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "bowaluret: %s\n%s", OneLine(message).c_str(), Usage);
  return 2;
}

// The directory is made when its parent exists; it must then take a file.
bool PrepareDirectory(const std::string& directory, std::string& problem) {
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    problem = "cannot make the directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  struct stat status = {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    problem = directory + " is not a directory";
    return false;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    problem = "cannot write into " + directory + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// DIR/scenes.tsv, rewritten whole after every scene.
bool WriteSceneList(const std::string& directory, const std::vector<SceneRun>& scenes,
                    std::string& problem) {
  std::string text;
  for (const SceneRun& scene : scenes) {
    text += std::string(scene.name) + "\t" + std::to_string(scene.first) + "\t" +
            std::to_string(scene.last) + "\n";
  }
  const std::string path = directory + "/scenes.tsv";
  problem = OutputTargetProblem(path);
  if (!problem.empty()) return false;
  std::string temporary;
  std::FILE* file = CreateTemporaryBeside(path, temporary);
  if (file == nullptr) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), file);
  return CommitTemporary(file, temporary, path, problem);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(Help, stdout);
    std::fputs(Usage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(Version);
    return 0;
  }

  std::string problem;
  if (!options.dumpArt.empty()) {
    if (!PrepareDirectory(options.dumpArt, problem)) return UsageError(problem);
    std::unique_ptr<Host> host = MakeHeadlessHost();
    UseHost(host.get());
    SetHeapCapacity(options.heap);
    if (!DumpArt(options.dumpArt, problem)) return UsageError(problem);
    EndProgram(0);
  }
  if (!options.frames.empty()) {
    const bool writable =
        PrepareDirectory(options.frames, problem) && WriteSceneList(options.frames, {}, problem);
    if (!writable) return UsageError(problem);
  }

  std::unique_ptr<RefreshSink> hashes;
  if (!options.hashes.empty()) {
    hashes = MakeRefreshHashWriter(options.hashes);
    if (!hashes->Problem().empty()) return UsageError(hashes->Problem());
  }

  std::unique_ptr<RefreshSink> recorder;
  if (!options.record.empty()) {
    recorder = MakeRecorder(options.record, options.recordWidth, options.recordHeight, problem);
    if (recorder == nullptr) return UsageError(problem);
  }

  const WindowSettings window{options.scale, options.fullscreen, options.filter, options.stats};
  std::unique_ptr<Host> host =
      options.headless ? MakeHeadlessHost() : MakeWindowHost(window, problem);
  if (host == nullptr) {
    std::fprintf(stderr, "bowaluret: %s; try --headless\n", problem.c_str());
    return 1;
  }
  UseHost(host.get());
  SetHeapCapacity(options.heap);
  if (options.seed) SetRandomSeed(*options.seed);
  SetKeyScript(options.keys);
  SetBreakKeyPresses(!options.headless);

  std::unique_ptr<RefreshSink> frames;
  if (!options.frames.empty()) {
    frames = MakeFramesWriter(options.frames);
    AddRefreshSink(frames.get());
  }
  if (hashes) AddRefreshSink(hashes.get());
  if (recorder) AddRefreshSink(recorder.get());

  std::vector<SceneRun> scenes;
  RunShow([&](const SceneRun& scene) {
    scenes.push_back(scene);
    if (!options.frames.empty() && !WriteSceneList(options.frames, scenes, problem)) {
      std::fprintf(stderr, "bowaluret: %s\n", problem.c_str());
      EndProgram(1);
    }
  });
  EndProgram(0);
}
