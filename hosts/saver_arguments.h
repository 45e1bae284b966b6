// The Windows screen saver's command line, as Windows hands it to bowaluret.scr: /s to run it,
// /p HWND for the preview inside the control panel's window HWND, /c (or nothing) for its
// settings, with '-' for '/', in either case, and a window's number after a colon, a space or
// nothing (/p:1234, /P 1234, /c:1234).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SaverRequest {
  enum class Mode { Run, Preview, Settings };
  Mode mode;
  unsigned long window;  // the preview's window, or the settings' owner; 0 for none
};

// Empty where the arguments are none of those.
std::optional<SaverRequest> ParseSaverArguments(const std::vector<std::string>& arguments);
