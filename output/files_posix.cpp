// The outputs' file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "output/files.h"

// Carries out path queries and file changes through direct POSIX calls, handing errno's value back
// where an error is reported. ResolveOutputPath follows links by hand, because the file at the end
// need not exist, and then puts the folder in canonical form. FileLock joins flock to a check of
// the file's name; Take stores the path and descriptor that Release later uses up.
std::string ResolveOutputPath(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status = {};
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = readlink(at.c_str(), target, sizeof target);
    // readlink cuts a long target without an error, so a completely filled buffer may hold a cut
    // one; the walk then stops at the link.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    // A relative target counts from the link's own folder, not the working folder: out/a.png
    // pointing to b.png becomes out/b.png.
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
    // With only /data existing, /data/new/x.png moves new over in front of x.png, and realpath
    // then succeeds on /data.
    names.insert(0, NameOf(folder) + "/");
    folder = parent;
  }
  std::string resolved = real;
  std::free(real);
  if (resolved != "/") resolved += '/';
  return resolved + names;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + (folder[1] == '\0' ? "" : "/") + path;
}

FileKind KindOf(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0) return FileKind::Missing;
  if (S_ISREG(status.st_mode)) return FileKind::Regular;
  return S_ISDIR(status.st_mode) ? FileKind::Folder : FileKind::Other;
}

bool IsFolder(const std::string& path) {
  struct stat status = {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

std::FILE* CreateNewFile(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
  }
  return file;
}

int FlushToDisk(std::FILE* file) {
  // fsync sees only what has reached the kernel, so the caller has to fflush the stream first.
  return fsync(fileno(file)) == 0 ? 0 : errno;
}

int RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

void RemoveEmptyFolder(const std::string& path) {
  rmdir(path.c_str());
}

int MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int FolderTakesFiles(const std::string& path) {
  return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names, int& error) {
  DIR* entries = opendir(path.c_str());
  if (entries == nullptr) {
    error = errno;
    return false;
  }
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(entries);
  return true;
}

long ProcessId() {
  return getpid();
}

bool ProcessGone(long id) {
  // Signal 0 only tests for the process. EPERM means that it exists under another user, so ESRCH
  // alone counts as gone.
  return kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

FileLock::Outcome FileLock::Take(const std::string& path, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      return Outcome::CannotOpen;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno;
      close(fd);
      return error == EWOULDBLOCK ? Outcome::InUse : Outcome::CannotLock;
    }
    struct stat held = {};
    struct stat named = {};
    // Device and inode together identify a file. On a mismatch, closing the descriptor drops the
    // useless lock, and the next attempt opens whatever the name stands for then.
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      path_ = path;
      handle_ = fd;
      return Outcome::Taken;
    }
    close(fd);
  }
  error = 0;
  return Outcome::CannotLock;
}

void FileLock::Release() {
  if (handle_ < 0) return;
  // The name goes while the lock is still held. Closed first, another process could lock the file
  // and pass Take's check, then lose the name to this unlink, and a third could lock a new file
  // beside it.
  unlink(path_.c_str());
  close(static_cast<int>(handle_));
  handle_ = -1;
}
