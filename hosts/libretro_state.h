// The core's saved state: a fixed size, whatever the run, as rewind, run-ahead and netplay ask.
// It holds the run (seed, refresh, the person's presses) and the buttons and keys held down at
// that refresh, so that a press after a load is an edge exactly where it was one before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/libretro_host.h"

// The RetroPad's 16 buttons on each of the first four ports, then the keyboard's key codes from 0
// to RETROK_OEM_102 (323), a bit each.
constexpr std::size_t HeldInputs = 4 * 16 + 324;
using HeldBits = std::array<std::uint8_t, (HeldInputs + 7) / 8>;

struct SavedState {
  CoreState show;
  HeldBits held{};
};

// The tag, the format's number, seed, refresh, the count of presses, the held bits, then room for
// CoreShow::MostPresses presses of 4 bytes each, all little-endian: 16,461 bytes.
std::size_t SavedStateSize();
void PackState(const SavedState& state, std::uint8_t* data);
// False, with the reason, for bytes that are no state of this core: another size or tag, or a
// run that could not be (more presses than it keeps, presses out of order or after its refresh).
bool UnpackState(const std::uint8_t* data, std::size_t size, SavedState& state,
                 std::string& problem);
