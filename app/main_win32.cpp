// The program's entry on Windows: a program of the GUI subsystem, so that Explorer opens no
// console for it, which takes the console of a command prompt that started it, so that --help
// and the headless outputs print there. Its arguments come as wide characters and go on as
// UTF-8. Named *.scr it is the screen saver, whose arguments Windows gives.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "hosts/saver_arguments.h"
#include "hosts/window_saver_win32.h"
#include "output/wide_win32.h"

namespace {

bool HasStream(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A stream redirected by whoever started the program stays as it is; the others go to the
// console of the process that started it, where there is one. The program's output is bytes, as
// on other systems: no line ends rewritten.
void AttachToConsole() {
  const bool out = HasStream(STD_OUTPUT_HANDLE);
  const bool errors = HasStream(STD_ERROR_HANDLE);
  if ((!out || !errors) && AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    SetConsoleOutputCP(CP_UTF8);
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!errors) std::freopen("CONOUT$", "w", stderr);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool NamedAsScreenSaver() {
  std::wstring name(MAX_PATH, L'\0');
  name.resize(GetModuleFileNameW(nullptr, name.data(), MAX_PATH));
  return name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".scr") == 0;
}

// The screen saver: the show round after round, full screen on the primary monitor until a key,
// a click or the mouse, or in the control panel's preview until its window goes.
int RunScreenSaver(const std::vector<std::string>& arguments) {
  const std::optional<SaverRequest> request = ParseSaverArguments(arguments);
  if (!request) {
    MessageBoxW(nullptr, L"Run as a screen saver with /s, /p HWND or /c.",
                L"bowaluret screen saver", MB_OK | MB_ICONERROR);
    return 2;
  }
  switch (request->mode) {
    case SaverRequest::Mode::Settings:
      ShowSaverSettings(request->window);
      return 0;
    case SaverRequest::Mode::Preview:
      return RunProgram({"-window-id", std::to_string(request->window)});
    case SaverRequest::Mode::Run:
      break;
  }
  ParsedOptions parsed = ParseOptions({"--fullscreen"});
  parsed.options.window.endsOnInput = true;
  BlankOtherMonitors();
  return RunProgram(parsed.options);
}

}  // namespace

bool ErrorsToTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

int wmain(int argc, wchar_t** argv) {
  AttachToConsole();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Narrow(argv[i]));
  if (NamedAsScreenSaver()) return RunScreenSaver(arguments);
  return RunProgram(std::move(arguments));
}
