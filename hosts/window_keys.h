// The window's keyboard: a key press as the codes that the PC's BIOS would queue for it, or as one
// of the hot keys (show/hot_keys.h), which never reach the show.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "show/hot_keys.h"

struct KeyAction {
  HostKey host = HostKey::None;
  std::vector<std::uint8_t> codes;  // for the show's key queue, in this order
};

// What a key-down does; `repeat` when it comes from the key held down.
KeyAction TranslateKey(const SDL_Keysym& key, bool repeat);
