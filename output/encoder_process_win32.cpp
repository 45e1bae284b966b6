// The encoder's process on Windows: ffmpeg.exe beside the program or on PATH, started by
// CreateProcessW with its command line quoted as the C runtime splits it, fed through a pipe that
// is written only where it has room, so that a write never waits.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "display/setup.h"
#include "output/encoder_process.h"
#include "output/wide_win32.h"

namespace {

// Once an end signal has come, an encoder that takes none of a frame for this long has stalled.
constexpr auto StallTime = std::chrono::seconds(3);
// The pipe's room: a few frames, so that a show in a window rides over the encoder's uneven pace.
constexpr DWORD PipeBytes = 1 << 20;
// At most this much a write, once the pipe has room for it.
constexpr DWORD ChunkBytes = 1 << 16;

// An argument as CommandLineToArgvW and the C runtime read it back: quoted where it has a space,
// a tab or a quote, a quote and the backslashes before one doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// ffmpeg.exe beside the program, else the first on PATH; empty where there is none.
std::wstring FindFfmpeg() {
  std::wstring program(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), MAX_PATH);
  program.resize(length);
  std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
  std::wstring found = folder + L"ffmpeg.exe";
  if (GetFileAttributesW(found.c_str()) != INVALID_FILE_ATTRIBUTES) return found;
  wchar_t path[MAX_PATH];
  if (SearchPathW(nullptr, L"ffmpeg.exe", nullptr, MAX_PATH, path, nullptr) != 0) return path;
  return L"";
}

// A file for ffmpeg's messages, gone when closed.
HANDLE MakeLog() {
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"bow", 0, name) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ErrorText(DWORD error) {
  return "cannot start ffmpeg: Windows error " + std::to_string(error);
}

}  // namespace

struct EncoderProcess::Process {
  HANDLE log = INVALID_HANDLE_VALUE;
  HANDLE process = nullptr;  // ffmpeg, null once it has ended
  HANDLE input = nullptr;
  HANDLE output = nullptr;  // the pipe's other end, kept to see how much ffmpeg has yet to take
  DWORD exitCode = 0;
  bool killed = false;
};

EncoderProcess::EncoderProcess() : process_(std::make_unique<Process>()) {}

EncoderProcess::~EncoderProcess() {
  Kill();
  if (process_->output != nullptr) CloseHandle(process_->output);
  if (process_->log != INVALID_HANDLE_VALUE) CloseHandle(process_->log);
}

std::string EncoderProcess::Start(const std::vector<std::string>& arguments,
                                  const std::string& path) {
  Process& p = *process_;
  const std::wstring program = FindFfmpeg();
  if (program.empty()) {
    return "cannot record into " + path +
           ": no ffmpeg.exe beside bowaluret.exe or on PATH (get one at ffmpeg.org, and put "
           "ffmpeg.exe beside bowaluret.exe)";
  }
  p.log = MakeLog();
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  if (p.log == INVALID_HANDLE_VALUE ||
      CreatePipe(&p.output, &p.input, &inherited, PipeBytes) == 0) {
    return ErrorText(GetLastError());
  }
  SetHandleInformation(p.input, HANDLE_FLAG_INHERIT, 0);
  std::wstring line = Quoted(program);
  for (std::size_t i = 1; i < arguments.size(); ++i) line += L" " + Quoted(Wide(arguments[i]));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = p.output;
  startup.hStdOutput = p.log;
  startup.hStdError = p.log;
  // A process group of its own keeps the console's Ctrl+C, a key of the show, from ffmpeg; it
  // ends when its input does. No console window of its own either.
  PROCESS_INFORMATION started = {};
  const BOOL made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &started);
  const DWORD error = GetLastError();
  SetHandleInformation(p.output, HANDLE_FLAG_INHERIT, 0);
  if (made == 0) {
    CloseHandle(p.input);
    p.input = nullptr;
    return ErrorText(error);
  }
  CloseHandle(started.hThread);
  p.process = started.hProcess;
  return "";
}

Sent EncoderProcess::Write(const std::uint8_t* data, std::size_t size) {
  const Process& p = *process_;
  auto taken = std::chrono::steady_clock::now();  // when the encoder last took bytes
  while (size > 0) {
    if (WaitForSingleObject(p.process, 0) == WAIT_OBJECT_0) return Sent::Broken;
    DWORD waiting = 0;  // in the pipe, not yet taken
    if (PeekNamedPipe(p.output, nullptr, 0, nullptr, &waiting, nullptr) == 0) return Sent::Broken;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, ChunkBytes));
    DWORD written = 0;
    if (waiting + chunk <= PipeBytes) {
      if (WriteFile(p.input, data, chunk, &written, nullptr) == 0) return Sent::Broken;
      data += written;
      size -= written;
      taken = std::chrono::steady_clock::now();
      continue;
    }
    const int signals = EndSignalsArrived();
    if (signals > 1 || (signals == 1 && std::chrono::steady_clock::now() - taken >= StallTime)) {
      return Sent::Stalled;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Sent::Whole;
}

EncoderEnd EncoderProcess::Stop() {
  Process& p = *process_;
  if (p.input != nullptr) CloseHandle(p.input);
  p.input = nullptr;
  while (p.process != nullptr) {
    if (WaitForSingleObject(p.process, 10) == WAIT_OBJECT_0) {
      GetExitCodeProcess(p.process, &p.exitCode);
      CloseHandle(p.process);
      p.process = nullptr;
    } else if (EndSignalsArrived() > 1) {
      return Kill();
    }
  }
  if (p.killed) return {false, "ffmpeg was stopped"};
  return {p.exitCode == 0, "ffmpeg ended with exit status " + std::to_string(p.exitCode)};
}

EncoderEnd EncoderProcess::Kill() {
  Process& p = *process_;
  if (p.input != nullptr) CloseHandle(p.input);
  p.input = nullptr;
  if (p.process != nullptr) {
    TerminateProcess(p.process, 1);
    WaitForSingleObject(p.process, INFINITE);
    CloseHandle(p.process);
    p.process = nullptr;
    p.killed = true;
  }
  return {false, "ffmpeg was stopped"};
}

std::string EncoderProcess::FirstMessage() const {
  HANDLE log = process_->log;
  if (log == INVALID_HANDLE_VALUE) return "";
  SetFilePointer(log, 0, nullptr, FILE_BEGIN);
  char bytes[4096];
  DWORD read = 0;
  if (ReadFile(log, bytes, sizeof bytes, &read, nullptr) == 0) return "";
  const std::string text(bytes, read);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::string line = text.substr(start, end - start);
    if (!line.empty()) return line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}
