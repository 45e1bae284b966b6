// The Windows screen saver's settings' box and its black monitors.
#include "hosts/window_saver_win32.h"

#include <SDL.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Covers each monitor not flagged primary with a black topmost window, and turns a key press, a
// click or a real mouse move on one into SDL_QUIT on SDL's queue. BlankOtherMonitors registers the
// window class and records the pointer before it creates the windows, since their procedure
// measures movement from that point.
constexpr int MouseSlack = 4;  // pixels the mouse may drift before the show ends
POINT MouseAtStart = {};

void EndShow() {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

LRESULT CALLBACK BlackWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      EndShow();
      return 0;
    case WM_MOUSEMOVE: {
      POINT at = {};
      GetCursorPos(&at);
      // Windows can send WM_MOUSEMOVE for a still pointer, as when a window appears under it, so
      // the distance decides: from x = 100, 104 is ignored and 105 ends the show.
      if (std::abs(at.x - MouseAtStart.x) > MouseSlack ||
          std::abs(at.y - MouseAtStart.y) > MouseSlack) {
        EndShow();
      }
      return 0;
    }
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

BOOL CALLBACK BlankMonitor(HMONITOR monitor, HDC /*context*/, LPRECT area, LPARAM /*data*/) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) == 0 || (info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    // TRUE goes on to the next monitor; FALSE would end the enumeration here.
    return TRUE;
  }
  // The area is in virtual-screen coordinates, which may be negative: left -1920 and right 0 give
  // a width of 1920.
  CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"bowaluret black", L"", WS_POPUP | WS_VISIBLE,
                  area->left, area->top, area->right - area->left, area->bottom - area->top,
                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return TRUE;
}

}  // namespace

void ShowSaverSettings(unsigned long owner) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle given as a number
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
  // A handle that names no window becomes null, as an invalid owner would make the box fail.
  MessageBoxW(IsWindow(window) != 0 ? window : nullptr,
              L"bowaluret plays its show as it is: there are no settings yet.",
              L"bowaluret screen saver", MB_OK | MB_ICONINFORMATION);
}

void BlankOtherMonitors() {
  WNDCLASSW black = {};
  black.lpfnWndProc = BlackWindow;
  black.hInstance = GetModuleHandleW(nullptr);
  black.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  black.lpszClassName = L"bowaluret black";
  RegisterClassW(&black);
  GetCursorPos(&MouseAtStart);
  EnumDisplayMonitors(nullptr, nullptr, BlankMonitor, 0);
}
