// The window's key translation without a display: the codes the PC's BIOS queues for a key with
// its modifiers and lock keys, and the host's own keys, held down or not.
#include "hosts/window_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Puts key presses through TranslateKey and checks both halves of the action that comes back: the
// host key and the codes queued for the show. Each row describes a press as SDL reports it, and
// its expected action is built by Queues or Host or is Nothing, so no row expects codes and a host
// key together. The loop at the end assembles the SDL key symbol by hand, which is why no window
// or event queue is needed.
struct KeyCase {
  const char* name;
  // The key's place on the keyboard, whatever the layout. It decides the code where the layout's
  // own character is of another script: place A with keycode 0x444 still queues 'a'.
  SDL_Scancode scancode;
  // What the layout puts on that key. For a character key this is its unshifted Unicode value, so
  // Shift+a still carries SDLK_a and the capital has to come from the modifiers.
  SDL_Keycode sym;
  // Modifiers and lock keys share this one bit mask, and the left and right keys have separate
  // bits. The rows use both sides, so testing for one side's bit alone would fail some of them.
  Uint16 mod;
  // True for a press that the keyboard repeats while the key is held down. Keys meant for the show
  // queue their codes again, whereas a host key gives Nothing unless it is a step or a seek.
  bool repeat;
  KeyAction action;
};

using Codes = std::vector<std::uint8_t>;

// A braced argument is a list of elements, not a size: Queues({13}) is the single code 13 and
// Queues({0, 71}) is two codes.
KeyAction Queues(Codes codes) {
  return {HostKey::None, std::move(codes)};
}

// The empty list is part of what is expected: a key that the host takes must not queue a code for
// the show as well.
KeyAction Host(HostKey key) {
  return {key, {}};
}

// Neither a host key nor a code. This differs from Ctrl+Break, which queues the two codes {0, 0}.
const KeyAction Nothing{};
const KeyAction Fullscreen = Host(HostKey::ToggleFullscreen);
const KeyAction Screenshot = Host(HostKey::Screenshot);

TEST(WindowKeysTest, KeysBecomeTheCodesOfThePcOrTheHostsOwnKeys) {
  // Shift and Caps Lock cancel out on letters, while Caps Lock leaves digits alone. Ctrl turns a
  // letter into its position in the alphabet, so z gives 26, but leaves the digit 1 as it is.
  // Ctrl+q would be 17 by that rule, yet the host takes it, and held down it gives Nothing rather
  // than 17. Pause depends on Ctrl: without it the key toggles the pause once, with it the key
  // goes to the show and so repeats.
  const KeyCase cases[] = {
      {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, Queues({'a'})},
      {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, false, Queues({'A'})},
      {"Caps Lock a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, false, Queues({'A'})},
      {"Caps Lock Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT, false, Queues({'a'})},
      {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, false, Queues({1})},
      {"Ctrl+Shift+c", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL | KMOD_LSHIFT, false, Queues({3})},
      {"Ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL, false, Queues({26})},
      {"a held down", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true, Queues({'a'})},
      {"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, false, Queues({'1'})},
      {"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, false, Queues({'!'})},
      {"Caps Lock 1", SDL_SCANCODE_1, SDLK_1, KMOD_CAPS, false, Queues({'1'})},
      {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, false, Queues({'?'})},
      {"Ctrl+1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, false, Queues({'1'})},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, Queues({13})},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, false, Queues({13})},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, false, Queues({8})},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false, Queues({27})},
      {"keypad 7, Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, false, Queues({'7'})},
      {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, false, Queues({0, 71})},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, false, Queues({0, 76})},
      {"keypad 0, Num Lock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, false, Queues({'0'})},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, false, Queues({0, 82})},
      {"keypad ., Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, false,
       Queues({'.'})},
      {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, false, Queues({0, 83})},
      {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, false, Queues({'+'})},
      {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, false, Queues({'/'})},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, false, Queues({0, 72})},
      {"Up, Num Lock", SDL_SCANCODE_UP, SDLK_UP, KMOD_NUM, false, Queues({0, 72})},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, false, Queues({0, 81})},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, false, Queues({0, 83})},
      {"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, false, Queues({0, 0})},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, Nothing},
      {"F13", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, false, Nothing},
      // A layout of another script gives the letter or digit at the key's place on a US one.
      {"Cyrillic ef", SDL_SCANCODE_A, 0x444, KMOD_NONE, false, Queues({'a'})},
      {"Shift+Cyrillic ef", SDL_SCANCODE_A, 0x444, KMOD_LSHIFT, false, Queues({'A'})},
      {"Ctrl+Cyrillic es", SDL_SCANCODE_C, 0x441, KMOD_LCTRL, false, Queues({3})},
      {"Greek letter on 5", SDL_SCANCODE_5, 0x3B5, KMOD_NONE, false, Queues({'5'})},
      {"Greek letter on 0", SDL_SCANCODE_0, 0x3B8, KMOD_NONE, false, Queues({'0'})},
      {"Cyrillic letter on [", SDL_SCANCODE_LEFTBRACKET, 0x445, KMOD_NONE, false, Nothing},
      // The host's own keys never reach the show; held down, the steps and seeks repeat and the
      // others act once.
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false, Fullscreen},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, false, Fullscreen},
      {"Alt+Enter held down", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true, Nothing},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, false, Fullscreen},
      {"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, false, Fullscreen},
      {"F11 held down", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, true, Nothing},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, false, Screenshot},
      {"F12 held down", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, true, Nothing},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, false, Host(HostKey::ShowKeys)},
      {"F1 held down", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, true, Nothing},
      {"F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, false, Host(HostKey::ShowInfo)},
      {"F3", SDL_SCANCODE_F3, SDLK_F3, KMOD_NONE, false, Host(HostKey::Slower)},
      {"F3 held down", SDL_SCANCODE_F3, SDLK_F3, KMOD_NONE, true, Nothing},
      {"F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, false, Host(HostKey::Faster)},
      {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, false, Host(HostKey::TogglePause)},
      {"F5 held down", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, true, Nothing},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, false, Host(HostKey::TogglePause)},
      {"Shift+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LSHIFT, false,
       Host(HostKey::TogglePause)},
      {"Ctrl+Break held down", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL, true, Queues({0, 0})},
      {"F6", SDL_SCANCODE_F6, SDLK_F6, KMOD_NONE, false, Host(HostKey::StepForward)},
      {"F6 held down", SDL_SCANCODE_F6, SDLK_F6, KMOD_NONE, true, Host(HostKey::StepForward)},
      {"Shift+F6", SDL_SCANCODE_F6, SDLK_F6, KMOD_RSHIFT, false, Host(HostKey::StepBack)},
      {"Shift+F6 held down", SDL_SCANCODE_F6, SDLK_F6, KMOD_LSHIFT, true, Host(HostKey::StepBack)},
      {"F7", SDL_SCANCODE_F7, SDLK_F7, KMOD_NONE, false, Host(HostKey::PreviousScene)},
      {"F8", SDL_SCANCODE_F8, SDLK_F8, KMOD_NONE, false, Host(HostKey::NextScene)},
      {"F8 held down", SDL_SCANCODE_F8, SDLK_F8, KMOD_NONE, true, Nothing},
      {"F9", SDL_SCANCODE_F9, SDLK_F9, KMOD_NONE, false, Host(HostKey::SeekBack)},
      {"F9 held down", SDL_SCANCODE_F9, SDLK_F9, KMOD_NONE, true, Host(HostKey::SeekBack)},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false, Host(HostKey::SeekForward)},
      {"F10 held down", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, true, Host(HostKey::SeekForward)},
      {"Ctrl+q", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL, false, Host(HostKey::Quit)},
      {"Ctrl+Shift+q", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LSHIFT, false,
       Host(HostKey::Quit)},
      {"Ctrl+q held down", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL, true, Nothing},
      {"Ctrl+Cyrillic shorti", SDL_SCANCODE_Q, 0x439, KMOD_LCTRL, false, Host(HostKey::Quit)},
      {"q", SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, false, Queues({'q'})},
      {"Ctrl+w", SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL, false, Queues({23})},
  };
  for (const KeyCase& c : cases) {
    // The initialisers follow the order of SDL_Keysym's members: scancode, keycode, modifiers and
    // a last one that SDL leaves unused.
    const SDL_Keysym key{c.scancode, c.sym, c.mod, 0};
    const KeyAction action = TranslateKey(key, c.repeat);
    // A failed EXPECT lets the loop go on, so one run reports every wrong row by its name.
    EXPECT_EQ(action.host, c.action.host) << c.name;
    // Compares length and order too, so a lone 71 does not pass for {0, 71}.
    EXPECT_EQ(action.codes, c.action.codes) << c.name;
  }
}

}  // namespace
