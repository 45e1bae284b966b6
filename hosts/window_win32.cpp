// The window host's Windows parts (hosts/window_x11.h's functions there): the screen saver's
// preview, drawn into a window of ours inside the one the control panel hands over, and watched
// for that window's going. Windows grants full screen, and tells of a closed window through
// SDL_QUIT.
#include <windows.h>

#include <cstdint>

#include "hosts/window_x11.h"

namespace {

HWND Given = nullptr;  // the preview's window, watched while drawn into
HWND Ours = nullptr;   // the window inside it that SDL draws into

}  // namespace

unsigned long FindSaverWindow(unsigned long id, std::string& problem) {
  // Windows' window handles have 32 significant bits, also in 64-bit programs.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle given as a number
  HWND given = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
  if (id == 0 || IsWindow(given) == 0) {
    problem = "no window " + std::to_string(id) + " to draw into";
    return 0;
  }
  // The window belongs to another process, whose messages SDL cannot take: SDL gets a child of
  // ours, as large as the window's inside.
  RECT inside = {};
  GetClientRect(given, &inside);
  Ours = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, inside.right,
                         inside.bottom, given, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Ours == nullptr) {
    problem = "cannot draw into the window " + std::to_string(id);
    return 0;
  }
  Given = given;
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(Ours));
}

void WatchForDestruction(SDL_Window* /*window*/) {}

void StopWatching() {
  if (Ours != nullptr && IsWindow(Ours) != 0) DestroyWindow(Ours);
  Ours = nullptr;
  Given = nullptr;
}

bool WindowDestroyed() {
  return Given != nullptr && IsWindow(Given) == 0;
}

bool IsDestruction(const SDL_Event& /*event*/) {
  return false;
}

void ChooseVideoDrivers() {}

bool FullScreenGranted() {
  return true;
}
