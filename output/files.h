// The file system as the outputs use it, one implementation a platform: files_posix.cpp, and
// files_win32.cpp for Windows, where a path is UTF-8 here and wide characters in the system's
// calls. A call that fails gives the C library's error number (errno's values).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The file that an output path stands for, as an absolute path: where the path is a symbolic
// link, the file at its end (which need not exist yet), so that the link stays a link; its
// folder in canonical form, as far as the folder exists.
std::string ResolveOutputPath(const std::string& path);
// The folder part of a path ("." for a bare name, "/" at the root) and its last name, by its last
// '/'.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// `path` made absolute against the working folder, for a message.
std::string AbsolutePath(const std::string& path);

enum class FileKind { Missing, Regular, Folder, Other };
// What `path` is, at the end of its symbolic links.
FileKind KindOf(const std::string& path);
// Whether `path` itself, not what a link points to, is a folder.
bool IsFolder(const std::string& path);
// The size of the file `path`, or -1 where it cannot be read.
std::int64_t FileSize(const std::string& path);

// A new file `path` opened for writing, made here and now: never an existing file, nor one at
// the end of a link planted under the name (EEXIST then). Null, with `error`, when it fails.
std::FILE* CreateNewFile(const std::string& path, int& error);
// The file's data on the disk; 0 or the error.
int FlushToDisk(std::FILE* file);
// `from` renamed over `to`, which may exist; 0 or the error.
int RenameOver(const std::string& from, const std::string& to);
// 0 or the error (ENOENT where nothing is there).
int RemoveFile(const std::string& path);
// Removes a folder where it is empty.
void RemoveEmptyFolder(const std::string& path);
// A new folder; 0 or the error (EEXIST where something is there).
int MakeFolder(const std::string& path);
// 0 where files can be made in the folder, or the error.
int FolderTakesFiles(const std::string& path);
// The names in a folder, without "." and ".."; false, with `error`, when it cannot be read.
bool ListFolder(const std::string& path, std::vector<std::string>& names, int& error);

// This process's id, and whether the process of an id no longer exists.
long ProcessId();
bool ProcessGone(long id);

// An exclusive lock on the file `path` (made where it is not there), held until Release: one
// process at a time. A lock taken counts while its file is the one under its name: a run that
// ends removes the file, and one that opened it just before then holds the lock of a file that
// is gone, and tries again.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  enum class Outcome { Taken, InUse, CannotOpen, CannotLock };
  // Taken, or InUse where another process holds it; else why not, with the error (0 for a file
  // that kept changing under its name).
  Outcome Take(const std::string& path, int& error);
  // Removes the file and lets the lock go.
  void Release();

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // the open file: a descriptor, or a Windows handle
};
