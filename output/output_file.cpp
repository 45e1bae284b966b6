// Output files under a temporary name, renamed into place once complete.
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string OutputTargetProblem(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  return "cannot write " + path +
         (S_ISDIR(status.st_mode) ? ": it is a directory" : ": it is not a regular file");
}

std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  // O_EXCL makes the file here and now: an existing file or a link planted under the name is
  // never opened. Another name is tried while one is taken.
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        path + "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".part";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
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
  errno = EEXIST;
  return nullptr;
}

bool CommitTemporary(std::FILE* file, const std::string& temporary, const std::string& path,
                     std::string& problem) {
  bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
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
