// The window's keyboard as the PC's BIOS would queue it.
#include "hosts/window_keys.h"

#include <cstring>
#include <string>

namespace {

// Shift on the US layout of the PC keyboard.
char Shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  static const char plain[] = "1234567890-=[]\\;',./`";
  static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (const char* p = std::strchr(plain, c); p != nullptr) return shifted[p - plain];
  return c;
}

// The key's symbol; a key of a non-Latin layout gives the letter or digit at its place on a US
// keyboard.
SDL_Keycode LatinSymbol(const SDL_Keysym& key) {
  if (key.sym < 128 || (key.sym & SDLK_SCANCODE_MASK) != 0) return key.sym;
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return 'a' + (key.scancode - SDL_SCANCODE_A);
  }
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
    return '1' + (key.scancode - SDL_SCANCODE_1);
  }
  if (key.scancode == SDL_SCANCODE_0) return '0';
  return key.sym;
}

// The ASCII code that the BIOS queues for a key, or -1 when the key has none.
int AsciiCode(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  const SDL_Keycode sym = LatinSymbol(key);
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    default:
      break;
  }
  if (numLock) {
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + (sym - SDLK_KP_1);
    if (sym == SDLK_KP_0) return '0';
    if (sym == SDLK_KP_PERIOD) return '.';
  }
  if (sym < 32 || sym > 126) return -1;
  const char c = static_cast<char>(sym);
  const bool letter = c >= 'a' && c <= 'z';
  if (ctrl && letter) return c - 'a' + 1;  // Ctrl+A .. Ctrl+Z are 1 .. 26, Ctrl+C is 3
  bool shift = (key.mod & KMOD_SHIFT) != 0;
  if (letter && (key.mod & KMOD_CAPS) != 0) shift = !shift;
  return static_cast<unsigned char>(shift ? Shifted(c) : c);
}

// The PC scan code of a key without ASCII code (the BIOS queues 0, then it), or 0 for none.
int PcScanCode(SDL_Scancode scancode, bool numLock) {
  switch (scancode) {
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    default:
      break;
  }
  if (numLock) return 0;
  // Without Num Lock the keypad is the cursor block, with 5 in its middle.
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_5:
      return 76;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    default:
      return 0;
  }
}

// The key as the hot keys' table names it: a function key and Pause by their place on the
// keyboard, either Enter, a letter as its layout gives it (Ctrl+Q is the key whose Ctrl code is
// 17, on any layout); "" for the others.
std::string TableName(const SDL_Keysym& key) {
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) {
    return "F" + std::to_string(key.scancode - SDL_SCANCODE_F1 + 1);
  }
  if (key.scancode == SDL_SCANCODE_PAUSE) return "Pause";
  if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) return "Enter";
  const SDL_Keycode sym = LatinSymbol(key);
  if (sym >= 'a' && sym <= 'z') return std::string(1, static_cast<char>(sym - 'a' + 'A'));
  return "";
}

bool Held(Uint16 mod, KeyModifier modifier) {
  switch (modifier) {
    case KeyModifier::None:
      return true;
    case KeyModifier::Shift:
      return (mod & KMOD_SHIFT) != 0;
    case KeyModifier::Alt:
      return (mod & KMOD_ALT) != 0;
    case KeyModifier::Ctrl:
      return (mod & KMOD_CTRL) != 0;
  }
  return false;
}

// The hot key of a press, or None. A key of the table is the window's whatever other modifiers
// are held (Shift+F11 is F11), and a key with its modifier held comes before the key alone
// (Shift+F6 before F6).
HostKey OwnKey(const SDL_Keysym& key) {
  const std::string name = TableName(key);
  HostKey alone = HostKey::None;
  for (const HotKeyLine& line : HotKeyLines()) {
    for (const HotKey& hot : line.keys) {
      if (name != hot.key || !Held(key.mod, hot.modifier)) continue;
      if (hot.modifier != KeyModifier::None) return hot.action;
      alone = hot.action;
    }
  }
  return alone;
}

// Held down, the steps and seeks go on, stepping through the show; the others act once.
bool RepeatsWhenHeld(HostKey key) {
  return key == HostKey::StepForward || key == HostKey::StepBack || key == HostKey::SeekBack ||
         key == HostKey::SeekForward;
}

}  // namespace

KeyAction TranslateKey(const SDL_Keysym& key, bool repeat) {
  // Ctrl+Break queues a zero word.
  if (key.scancode == SDL_SCANCODE_PAUSE && (key.mod & KMOD_CTRL) != 0) {
    return {HostKey::None, {0, 0}};
  }
  // The host's own keys never reach the show.
  if (const HostKey own = OwnKey(key); own != HostKey::None) {
    return {repeat && !RepeatsWhenHeld(own) ? HostKey::None : own, {}};
  }
  if (const int code = AsciiCode(key); code >= 0) {
    return {HostKey::None, {static_cast<std::uint8_t>(code)}};
  }
  if (const int scan = PcScanCode(key.scancode, (key.mod & KMOD_NUM) != 0); scan != 0) {
    return {HostKey::None, {0, static_cast<std::uint8_t>(scan)}};
  }
  return {};
}
