// The frames folder of a run: its frames, its scene list and its lock.
#include "output/frames_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    Unlock();
    finished_ = true;
    return true;
  }

  void Abandon() override {
    for (std::int64_t number = first_; first_ != 0 && number <= last_; ++number) {
      unlink(In(FrameName(number)).c_str());
    }
    if (listWritten_) unlink(In(SceneListName).c_str());
    first_ = 0;
    listWritten_ = false;
    Unlock();
    if (made_) rmdir(directory_.c_str());  // only where nothing else came into it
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
    made_ = mkdir(directory_.c_str(), 0777) == 0;
    if (!made_ && errno != EEXIST) {
      return Fail("cannot make the directory " + directory_ + ": " + std::strerror(errno));
    }
    struct stat status = {};
    if (stat(directory_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return Fail(directory_ + " is not a directory");
    }
    if (access(directory_.c_str(), W_OK | X_OK) != 0) {
      return Fail("cannot write into " + directory_ + ": " + std::strerror(errno));
    }
    const std::string list = OutputTargetProblem(In(SceneListName));
    return list.empty() || Fail(list);
  }

  // The lock counts while its file is the one under its name: a run that ends removes it, and
  // one that opened it just before then holds the lock of a file that is gone, and tries again.
  bool Lock() {
    const std::string path = In(LockName);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) return Fail("cannot write into " + directory_ + ": " + std::strerror(errno));
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        inUse_ = error == EWOULDBLOCK;
        return Fail(inUse_ ? directory_ + " is in use by another run of bowaluret"
                           : "cannot lock " + path + ": " + std::strerror(error));
      }
      struct stat held = {};
      struct stat named = {};
      if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino) {
        lock_ = fd;
        return true;
      }
      close(fd);
    }
    return Fail("cannot lock " + path);
  }

  void Unlock() {
    if (lock_ < 0) return;
    unlink(In(LockName).c_str());
    close(lock_);
    lock_ = -1;
  }

  // Before the first frame: what a run killed before left behind, and the frames of an earlier
  // run, which may be more, go, so that the folder ends with this run's frames only; nothing else
  // there is touched. The scene list starts empty.
  bool Begin() {
    RemoveStaleTemporaries(directory_, [](const std::string& name) {
      return IsFrameName(name) || name == SceneListName;
    });
    DIR* folder = opendir(directory_.c_str());
    if (folder == nullptr) {
      return Fail("cannot read " + directory_ + ": " + std::strerror(errno));
    }
    std::vector<std::string> frames;
    while (const dirent* entry = readdir(folder)) {
      if (IsFrameName(entry->d_name)) frames.emplace_back(entry->d_name);
    }
    closedir(folder);
    for (const std::string& frame : frames) {
      const std::string path = In(frame);
      struct stat status = {};
      if (lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
      if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return Fail("cannot remove the earlier frame " + path + ": " + std::strerror(errno));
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
  int lock_ = -1;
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
