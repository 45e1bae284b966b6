// Output files under a temporary name, renamed into place once complete.
#include "display/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Refuses a target that exists but is not a regular file, opens a stream beside the target, and
// later renames its file over the target or deletes it. The caller carries the stream and
// temporary name from creation to commit, which closes the stream either way.
std::string OutputTargetProblem(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  return "cannot write " + path +
         (S_ISDIR(status.st_mode) ? ": it is a directory" : ": it is not a regular file");
}

std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  std::string name = path + ".XXXXXX.part";
  // The 5 is the length of ".part", which follows the six characters mkostemps replaces.
  const int fd = mkostemps(name.data(), 5, O_CLOEXEC);
  if (fd < 0) return nullptr;
  // mkostemps makes the file for its owner alone; an output gets what the umask allows.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, so the old mask goes straight back; 022 gives mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return nullptr;
  }
  temporary = name;
  return file;
}

bool CommitTemporary(std::FILE* file, const std::string& temporary, const std::string& path,
                     std::string& problem) {
  bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  // Taken before fclose can change errno; EIO stands in where a failure left none.
  int error = written || errno == 0 ? EIO : errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::remove(temporary.c_str());
    problem = "cannot write " + path + ": " + std::strerror(error);
  }
  return written;
}
