// Output files under a temporary name, renamed into place once complete.
#include "output/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/host.h"

namespace {

// The folder part of a path and its last name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The process that made a temporary NAME.PID-N.part, and NAME; 0 for a name of no temporary.
pid_t MakerOf(const std::string& name, std::string& target) {
  constexpr std::size_t Suffix = 5;  // ".part"
  if (name.size() <= Suffix || name.compare(name.size() - Suffix, Suffix, ".part") != 0) return 0;
  const std::size_t dash = name.rfind('-', name.size() - Suffix);
  const std::size_t dot = dash == std::string::npos ? dash : name.rfind('.', dash);
  if (dot == std::string::npos || dot == 0) return 0;
  const std::string pid = name.substr(dot + 1, dash - dot - 1);
  const std::string serial = name.substr(dash + 1, name.size() - Suffix - dash - 1);
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == text.npos;
  };
  if (!digits(pid) || !digits(serial)) return 0;
  target = name.substr(0, dot);
  return static_cast<pid_t>(std::stol(pid));
}

std::vector<RefreshSink*> LiveOutputs;

}  // namespace

std::string ResolveOutputPath(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status = {};
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = readlink(at.c_str(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    std::string next = target[0] == '/' || at.find('/') == std::string::npos ? "" : FolderOf(at);
    if (!next.empty()) next += '/';
    next.append(target, static_cast<std::size_t>(length));
    at = next;
  }
  // The folders that do not exist yet, up to one that does, are taken as they are named.
  std::string folder = FolderOf(at);
  std::string names = NameOf(at);
  char* real = nullptr;
  while ((real = realpath(folder.c_str(), nullptr)) == nullptr) {
    const std::string parent = FolderOf(folder);
    if (parent.size() >= folder.size()) return at;  // no folder left to look at
    names.insert(0, NameOf(folder) + "/");
    folder = parent;
  }
  std::string resolved = real;
  std::free(real);
  if (resolved != "/") resolved += '/';
  return resolved + names;
}

std::string OutputTargetProblem(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  return "cannot write " + path +
         (S_ISDIR(status.st_mode) ? ": it is a directory" : ": it is not a regular file");
}

OutputFile::~OutputFile() {
  if (!committed_) Abandon();
}

bool OutputFile::Create(const std::string& path, bool clean) {
  path_ = path;
  problem_ = OutputTargetProblem(path);
  if (!problem_.empty()) return false;
  target_ = ResolveOutputPath(path);
  if (clean) {
    const std::string name = NameOf(target_);
    RemoveStaleTemporaries(FolderOf(target_), [&](const std::string& of) { return of == name; });
  }
  // O_EXCL makes the file here and now: an existing file or a link planted under the name is
  // never opened. Another name is tried while one is taken.
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        target_ + "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".part";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Fail(errno);
    temporary_ = name;
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      close(fd);
      return Fail(error);
    }
    return true;
  }
  return Fail(EEXIST);
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (Failed() || file_ == nullptr) return false;
  if (std::fwrite(data, 1, size, file_) != size) return Fail(errno != 0 ? errno : EIO);
  return true;
}

bool OutputFile::Fail(int error) {
  return Fail("cannot write " + path_ + ": " + std::strerror(error));
}

bool OutputFile::Fail(const std::string& problem) {
  if (problem_.empty()) problem_ = problem;
  Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  return false;
}

bool OutputFile::Commit() {
  if (Failed()) return false;
  if (file_ == nullptr) return Fail(EBADF);
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) return Fail(errno != 0 ? errno : EIO);
  if (fsync(fileno(file_)) != 0) return Fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) return Fail(errno);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
  temporary_.clear();
  committed_ = true;
  return true;
}

void OutputFile::Abandon() {
  Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  if (committed_) unlink(target_.c_str());
  committed_ = false;
}

void OutputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& targets) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(entries)) {
    std::string target;
    const pid_t maker = MakerOf(entry->d_name, target);
    if (maker <= 0 || maker == getpid() || !targets(target)) continue;
    if (kill(maker, 0) != 0 && errno == ESRCH) stale.emplace_back(entry->d_name);
  }
  closedir(entries);
  for (const std::string& name : stale) unlink((folder + '/').append(name).c_str());
}

void EnterLiveOutput(RefreshSink& sink) {
  LiveOutputs.push_back(&sink);
}

void LeaveLiveOutputs() {
  LiveOutputs.clear();
}

void AbandonLiveOutputs() {
  for (RefreshSink* sink : LiveOutputs) sink->Abandon();
  LiveOutputs.clear();
}
