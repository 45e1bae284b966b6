// libFuzzer target: UnpackSprites on any stream of (colour, count) pairs. No write may leave a
// frame; the frames must hold the runs one after the other, each value (colour + 99) modulo 256,
// and pixels no run reaches keep what they held.
#include "fuzz/art_buffers.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeSpriteFrames();
  for (int f = 0; f < SpriteFrameCount; ++f) std::memset(SpriteFrames[f], Untouched, SpriteBytes);
  UnpackSprites(data, size);

  CellRun run(static_cast<std::size_t>(SpriteFrameCount) * SpriteBytes, Untouched);
  for (std::size_t k = 0; k + 1 < size && !run.Full(); k += 2) {
    for (int n = data[k + 1]; n > 0; --n) run.Write(static_cast<std::uint8_t>(data[k] + 99));
  }
  for (int f = 0; f < SpriteFrameCount; ++f) {
    for (int n = 0; n < SpriteBytes; ++n) {
      FUZZ_CHECK(SpriteFrames[f][n] == run.cells[static_cast<std::size_t>(f) * SpriteBytes + n]);
    }
  }
  return 0;
}
