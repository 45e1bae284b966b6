// The outputs' file system on Windows: UTF-8 paths as wide ones, into the wide-character calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "output/files.h"
#include "output/wide_win32.h"

// Converts UTF-8 paths to wide ones for the Windows calls, and turns the system's errors into
// errno values so that callers see the same numbers as on POSIX. Wide and Narrow do the conversion
// both ways, and LastError the mapping, which has to run before another call replaces the system's
// last error. FileLock needs no separate locking call: its handle shares nothing, so holding it
// open is the lock, and Release closes it before deleting the file.
std::wstring Wide(const std::string& text) {
  // The first call only measures. As the length is passed in, no terminator is counted, and empty
  // text gives size 0 and so an empty result.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

namespace {

// The C library's error number for the system's last error.
int LastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    // Errors not listed above all become EIO, so a caller cannot tell them apart.
    default:
      return EIO;
  }
}

DWORD AttributesOf(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str());
}

}  // namespace

// Windows has no links that an output would keep: the path, made absolute, with forward slashes,
// which the calls take as they take backslashes.
std::string ResolveOutputPath(const std::string& path) {
  std::string resolved = AbsolutePath(path);
  for (char& c : resolved) {
    if (c == '\\') c = '/';
  }
  return resolved;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // The measured size counts the terminator, the length of a successful call does not:
  // C:\out\a.png gives size 13, then length 12. A length of size or more means that the buffer no
  // longer suffices, as when the working folder changed between the calls.
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return Narrow(full);
}

FileKind KindOf(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::Other : FileKind::Regular;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) == 0) return -1;
  // The size comes in two 32-bit halves. The high one is widened before the shift, which would
  // otherwise lose it: high 1 and low 0 make 4294967296.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

std::FILE* CreateNewFile(const std::string& path, int& error) {
  // CREATE_NEW never opens what is there; the handle is not inherited by ffmpeg, which opens
  // the file by its name to write it, while it is open here.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastError();
    return nullptr;
  }
  // On success the descriptor owns the handle, and _fdopen then passes both to the stream, so that
  // the caller's fclose closes everything.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (file == nullptr) {
    // These two are C library calls, so their error is in errno and not in GetLastError.
    error = errno;
    // Just one of the two is closed: _close also closes the handle under the descriptor, and
    // CloseHandle after it would hit a handle already gone.
    if (fd < 0) {
      CloseHandle(handle);
    } else {
      _close(fd);
    }
    // CREATE_NEW succeeded, so the file is this call's own. Left behind, it would make the next
    // try under the name fail with EEXIST.
    DeleteFileW(Wide(path).c_str());
  }
  return file;
}

int FlushToDisk(std::FILE* file) {
  // Like fsync, _commit does not see bytes still in the stream's buffer; the caller has to fflush
  // first.
  return _commit(_fileno(file)) == 0 ? 0 : errno;
}

int RenameOver(const std::string& from, const std::string& to) {
  // Write-through makes the call return only once the move is on the disk. Copying is not allowed
  // here, so a move to another volume fails instead of turning into a copy that could be seen half
  // done.
  const bool moved = MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  return moved ? 0 : LastError();
}

int RemoveFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) != 0 ? 0 : LastError();
}

void RemoveEmptyFolder(const std::string& path) {
  RemoveDirectoryW(Wide(path).c_str());
}

int MakeFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0 ? 0 : LastError();
}

// Whether a folder takes files shows only when one is made there: the frames' lock, the art's
// files and the temporaries say so in time.
int FolderTakesFiles(const std::string& path) {
  return IsFolder(path) ? 0 : ENOENT;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names, int& error) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(Wide(path + "/*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    error = LastError();
    return false;
  }
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return true;
}

long ProcessId() {
  return static_cast<long>(GetCurrentProcessId());
}

bool ProcessGone(long id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // OpenProcess gives this error for an id that no process has. Another failure, such as access
  // denied, does not show that the process has ended, so it counts as still there.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while someone holds a handle to it; its handle is then
  // signalled, which a wait of zero shows without blocking.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A file opened without sharing is locked for as long as it is open.
FileLock::Outcome FileLock::Take(const std::string& path, int& error) {
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // The raw code is kept because LastError folds sharing violations and denied access into
    // EACCES, and only the first means that the lock is in use.
    const DWORD why = GetLastError();
    error = LastError();
    if (why == ERROR_SHARING_VIOLATION) return Outcome::InUse;
    return Outcome::CannotOpen;
  }
  path_ = path;
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return Outcome::Taken;
}

void FileLock::Release() {
  // -1 is also the value of INVALID_HANDLE_VALUE, so it can mark "no lock"; the destructor's call
  // after an earlier Release does nothing.
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // NOLINT(performance-no-int-to-ptr)
  // The handle did not share deletion, so the file can go only after it is closed. If another
  // process takes the lock in between, its own unshared handle makes this deletion fail, and its
  // file stays.
  DeleteFileW(Wide(path_).c_str());
  handle_ = -1;
}
