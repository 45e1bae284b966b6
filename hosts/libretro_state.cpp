// The core's saved state, byte by byte.
#include "hosts/libretro_state.h"

#include <cstring>
#include <utility>

namespace {

// Turns a run and its held inputs into a block of bytes of one fixed size, and back. Packing and
// unpacking move a cursor through the same fields in the same order, so a change to one needs the
// same change in the other and in the header's size. Unpacking fills a local state and hands it
// over only once its checks have passed.
constexpr char Tag[4] = {'B', 'W', 'L', 'R'};
constexpr std::uint32_t Format = 1;
constexpr std::size_t HeaderBytes = sizeof Tag + 4 + 8 + 8 + 4 + std::tuple_size_v<HeldBits>;

void Put(std::uint8_t*& at, std::uint64_t value, int bytes) {
  // Lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00.
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Take(const std::uint8_t*& at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{*at++} << (8 * i);
  return value;
}

}  // namespace

std::size_t SavedStateSize() {
  return HeaderBytes + 4 * CoreShow::MostPresses;
}

void PackState(const SavedState& state, std::uint8_t* data) {
  // Press slots beyond the count stay zero, so equal states give equal bytes.
  std::memset(data, 0, SavedStateSize());
  std::uint8_t* at = data;
  std::memcpy(at, Tag, sizeof Tag);
  at += sizeof Tag;
  Put(at, Format, 4);
  Put(at, state.show.seed, 8);
  Put(at, static_cast<std::uint64_t>(state.show.refresh), 8);
  Put(at, state.show.presses.size(), 4);
  std::memcpy(at, state.held.data(), state.held.size());
  at += state.held.size();
  for (const std::int64_t refresh : state.show.presses) {
    Put(at, static_cast<std::uint64_t>(refresh), 4);
  }
}

bool UnpackState(const std::uint8_t* data, std::size_t size, SavedState& state,
                 std::string& problem) {
  problem = "not a state of this core";
  // The size is tested first, so that the tag and the fixed fields can be read within the buffer.
  if (size != SavedStateSize() || std::memcmp(data, Tag, sizeof Tag) != 0) return false;
  const std::uint8_t* at = data + sizeof Tag;
  if (Take(at, 4) != Format) return false;
  SavedState read;
  read.show.seed = Take(at, 8);
  read.show.refresh = static_cast<std::int64_t>(Take(at, 8));
  const std::uint64_t count = Take(at, 4);
  std::memcpy(read.held.data(), at, read.held.size());
  at += read.held.size();
  problem = "a state of a run that cannot be";
  // The bound on the count keeps the loop below inside the room for presses.
  if (read.show.refresh < 0 || read.show.refresh > 0xFFFFFFFF || count > CoreShow::MostPresses) {
    return false;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto refresh = static_cast<std::int64_t>(Take(at, 4));
    const bool inOrder = read.show.presses.empty() || refresh > read.show.presses.back();
    // Presses must rise strictly from 1 up to the run's refresh: at refresh 9, 5 then 9 passes, 5
    // then 5 fails.
    if (refresh < 1 || refresh > read.show.refresh || !inOrder) return false;
    read.show.presses.push_back(refresh);
  }
  state = std::move(read);
  problem.clear();
  return true;
}
