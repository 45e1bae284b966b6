// The frames folder of a run: its frames, its scene list and its lock.
#include "output/frames_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "display/display.h"
#include "output/colours.h"
#include "output/output_file.h"
#include "output/png_writer.h"

namespace {

constexpr const char* SceneListName = "scenes.tsv";
// Held by the run that writes into the folder, for as long as it does.
constexpr const char* LockName = ".bowaluret.lock";

std::string FrameName(std::int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(number));
  return name;
}

class Folder final : public FramesWriter {
 public:
  explicit Folder(std::string directory) : directory_(std::move(directory)) {
    if (Prepare()) Lock();
  }
  ~Folder() override {
    if (!finished_) Folder::Abandon();
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (!problem_.empty() || (first_ == 0 && !Begin())) return false;
    std::uint8_t palette[768];
    ExpandPalette(screen.palette, palette);
    OutputFile frame;
    if (!frame.Create(In(FrameName(number)), false) ||
        !WriteIndexedPng(frame, ScreenWidth, ScreenHeight, screen.pixels, palette) ||
        !frame.Commit()) {
      problem_ = frame.Problem();
      return false;
    }
    if (first_ == 0) first_ = number;
    last_ = number;
    return true;
  }

  bool SceneEnded(const SceneRun& scene) override {
    scenes_.push_back(scene);
    return problem_.empty() && (first_ == 0 || WriteSceneList(scenes_));
  }

  bool Finish() override {
    // A show cut short (by --to, a signal, a closed window) is cut in a scene that has not
    // ended: the list gets that scene as far as its frames go.
    std::vector<SceneRun> scenes = scenes_;
    const std::int64_t lastEnded = scenes.empty() ? 0 : scenes.back().last;
    if (last_ > lastEnded && scenes.size() < SceneNames().size()) {
      scenes.push_back({SceneNames()[scenes.size()].operation, lastEnded + 1, last_});
    }
    if (!problem_.empty() || (first_ != 0 && !WriteSceneList(scenes))) {
      Abandon();
      return false;
    }
    lock_.Release();
    finished_ = true;
    return true;
  }

  void Abandon() override {
    for (std::int64_t number = first_; first_ != 0 && number <= last_; ++number) {
      RemoveFile(In(FrameName(number)));
    }
    if (listWritten_) RemoveFile(In(SceneListName));
    first_ = 0;
    listWritten_ = false;
    lock_.Release();
    if (made_) RemoveEmptyFolder(directory_);  // only where nothing else came into it
    made_ = false;
    finished_ = true;
  }

  std::string Problem() const override { return problem_; }
  bool InUse() const override { return inUse_; }

 private:
  std::string In(const std::string& name) const { return directory_ + "/" + name; }

  bool Fail(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
    return false;
  }

  // The folder made where it is not there yet; it must take files, and its scene list a file.
  bool Prepare() {
    const int making = MakeFolder(directory_);
    made_ = making == 0;
    if (!made_ && making != EEXIST) {
      return Fail("cannot make the directory " + directory_ + ": " + std::strerror(making));
    }
    if (KindOf(directory_) != FileKind::Folder) return Fail(directory_ + " is not a directory");
    if (const int error = FolderTakesFiles(directory_); error != 0) {
      return Fail("cannot write into " + directory_ + ": " + std::strerror(error));
    }
    const std::string list = OutputTargetProblem(In(SceneListName));
    return list.empty() || Fail(list);
  }

  bool Lock() {
    const std::string path = In(LockName);
    int error = 0;
    switch (lock_.Take(path, error)) {
      case FileLock::Outcome::Taken:
        return true;
      case FileLock::Outcome::InUse:
        inUse_ = true;
        return Fail(directory_ + " is in use by another run of bowaluret");
      case FileLock::Outcome::CannotOpen:
        return Fail("cannot write into " + directory_ + ": " + std::strerror(error));
      case FileLock::Outcome::CannotLock:
        break;
    }
    return Fail("cannot lock " + path +
                (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
  }

  // Before the first frame: what a run killed before left behind, and the frames of an earlier
  // run, which may be more, go, so that the folder ends with this run's frames only; nothing else
  // there is touched. The scene list starts empty.
  bool Begin() {
    RemoveStaleTemporaries(directory_, [](const std::string& name) {
      return IsFrameName(name) || name == SceneListName;
    });
    std::vector<std::string> names;
    int error = 0;
    if (!ListFolder(directory_, names, error)) {
      return Fail("cannot read " + directory_ + ": " + std::strerror(error));
    }
    for (const std::string& frame : names) {
      const std::string path = In(frame);
      if (!IsFrameName(frame) || IsFolder(path)) continue;
      if (const int removing = RemoveFile(path); removing != 0 && removing != ENOENT) {
        return Fail("cannot remove the earlier frame " + path + ": " + std::strerror(removing));
      }
    }
    return WriteSceneList({});
  }

  // The scenes, each cut to the frames written.
  bool WriteSceneList(const std::vector<SceneRun>& scenes) {
    std::string text;
    for (const SceneRun& scene : scenes) {
      if (first_ != 0 && (scene.last < first_ || scene.first > last_)) continue;
      text += std::string(scene.name) + "\t" + std::to_string(std::max(scene.first, first_)) +
              "\t" + std::to_string(std::min(scene.last, last_)) + "\n";
    }
    OutputFile list;
    if (!list.Create(In(SceneListName), false) || !list.Write(text.data(), text.size()) ||
        !list.Commit()) {
      return Fail(list.Problem());
    }
    listWritten_ = true;
    return true;
  }

  std::string directory_;
  bool made_ = false;  // the folder was made by this run
  FileLock lock_;
  bool inUse_ = false;
  std::int64_t first_ = 0;  // the frames written, first_ to last_; 0 before the first
  std::int64_t last_ = 0;
  std::vector<SceneRun> scenes_;  // those ended
  bool listWritten_ = false;      // the scene list is this run's
  bool finished_ = false;
  std::string problem_;
};

// The folder of a path and its last name.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::unique_ptr<FramesWriter> MakeFramesWriter(const std::string& directory) {
  return std::make_unique<Folder>(directory);
}

bool IsFrameName(const std::string& name) {
  const std::size_t digits = name.size() - 4;
  if (name.size() < 10 || name.compare(digits, 4, ".png") != 0) return false;
  return name.find_first_not_of("0123456789") == digits;
}

std::string SharedFileProblem(const std::string& frames, const std::vector<NamedOutput>& files) {
  const std::string folder = frames.empty() ? "" : ResolveOutputPath(frames);
  std::vector<std::pair<std::string, const NamedOutput*>> seen;
  for (const NamedOutput& file : files) {
    if (file.path.empty()) continue;
    const std::string resolved = ResolveOutputPath(file.path);
    const auto [in, name] = Split(resolved);
    if (resolved == folder) {
      return std::string(file.option) + " " + file.path + " is the frames folder (--frames)";
    }
    if (in == folder && (IsFrameName(name) || name == SceneListName || name == LockName)) {
      return std::string(file.option) + " " + file.path + " is a file of the frames folder " +
             frames + " (--frames)";
    }
    for (const auto& [other, output] : seen) {
      if (other == resolved) {
        return std::string(output->option) + " " + output->path + " and " + file.option + " " +
               file.path + " name the same file";
      }
    }
    seen.emplace_back(resolved, &file);
  }
  return "";
}
