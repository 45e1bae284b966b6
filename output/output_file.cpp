// Output files under a temporary name, renamed into place once complete.
#include "output/output_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "display/host.h"

namespace {

// The process that made a temporary NAME.PID-N.part, and NAME; 0 for a name of no temporary.
long MakerOf(const std::string& name, std::string& target) {
  constexpr std::size_t Suffix = 5;  // ".part"
  if (name.size() <= Suffix || name.compare(name.size() - Suffix, Suffix, ".part") != 0) return 0;
  // Searching from the right leaves dashes and dots inside NAME alone: "show.gif.1234-0.part" has
  // its last dash at 13 and the dot before it at 8, giving pid "1234", serial "0" and target
  // "show.gif".
  const std::size_t dash = name.rfind('-', name.size() - Suffix);
  const std::size_t dot = dash == std::string::npos ? dash : name.rfind('.', dash);
  if (dot == std::string::npos || dot == 0) return 0;
  const std::string pid = name.substr(dot + 1, dash - dot - 1);
  const std::string serial = name.substr(dash + 1, name.size() - Suffix - dash - 1);
  const auto digits = [](const std::string& text) {
    // At most nine digits, so the std::stol below cannot overflow even a 32-bit long.
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == text.npos;
  };
  if (!digits(pid) || !digits(serial)) return 0;
  target = name.substr(0, dot);
  return std::stol(pid);
}

// Borrowed pointers: a sink entered here must outlive its entry, which ends when the list is
// cleared.
std::vector<RefreshSink*> LiveOutputs;

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

std::string OutputTargetProblem(const std::string& path) {
  const FileKind kind = KindOf(path);
  if (kind == FileKind::Missing || kind == FileKind::Regular) return "";
  return "cannot write " + path +
         (kind == FileKind::Folder ? ": it is a directory" : ": it is not a regular file");
}

OutputFile::~OutputFile() {
  // Abandon after a commit would delete the finished file, hence the test.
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
    // Built from the target's own path, so the temporary shares its folder and the later rename
    // stays within one file system.
    const std::string name =
        target_ + "." + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + ".part";
    int error = 0;
    file_ = CreateNewFile(name, error);
    // Only a taken name is worth another serial; other errors end the attempts with their own
    // cause.
    if (file_ == nullptr && error == EEXIST) continue;
    if (file_ == nullptr) return Fail(error);
    temporary_ = name;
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
  // A later, vaguer failure, such as the EIO a caller passes after a failed write, does not
  // replace the first reason.
  if (problem_.empty()) problem_ = problem;
  Close();
  if (!temporary_.empty()) RemoveFile(temporary_);
  temporary_.clear();
  return false;
}

bool OutputFile::Commit() {
  if (Failed()) return false;
  if (file_ == nullptr) return Fail(EBADF);
  // Cleared because ferror may report an older stdio error without setting errno; the message then
  // falls back to EIO instead of a stale value.
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) return Fail(errno != 0 ? errno : EIO);
  // The data must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (const int error = FlushToDisk(file_); error != 0) return Fail(error);
  const int closed = std::fclose(file_);
  // Nulled before the result is checked, since Fail calls Close, which would otherwise close the
  // stream twice.
  file_ = nullptr;
  if (closed != 0) return Fail(errno);
  if (const int error = RenameOver(temporary_, target_); error != 0) return Fail(error);
  temporary_.clear();
  committed_ = true;
  return true;
}

void OutputFile::Abandon() {
  Close();
  if (!temporary_.empty()) RemoveFile(temporary_);
  temporary_.clear();
  if (committed_) RemoveFile(target_);
  // With the flag reset, a second call, or the destructor's, removes nothing more.
  committed_ = false;
}

void OutputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& targets) {
  std::vector<std::string> names;
  int error = 0;
  if (!ListFolder(folder, names, error)) return;
  std::vector<std::string> stale;
  for (const std::string& name : names) {
    std::string target;
    const long maker = MakerOf(name, target);
    // This process's own temporaries are skipped, as another OutputFile may still be writing one.
    if (maker <= 0 || maker == ProcessId() || !targets(target)) continue;
    if (ProcessGone(maker)) stale.push_back(name);
  }
  for (const std::string& name : stale) RemoveFile((folder + '/').append(name));
}

void EnterLiveOutput(RefreshSink& sink) {
  LiveOutputs.push_back(&sink);
}

void LeaveLiveOutputs() {
  LiveOutputs.clear();
}

void AbandonLiveOutputs() {
  for (RefreshSink* sink : LiveOutputs) sink->Abandon();
  // Emptied so that a repeated call finds nothing to abandon.
  LiveOutputs.clear();
}
