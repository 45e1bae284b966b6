// libFuzzer target: UnpackLogo on any stream of (value, count) pairs. No write may leave the
// logo, it must hold the runs one after the other, and pixels no run reaches keep what they held.
#include "fuzz/art_buffers.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeBlock(Logo, LogoBytes);
  UnpackLogo(data, size);

  CellRun run(LogoBytes, Untouched);
  for (std::size_t k = 0; k + 1 < size && !run.Full(); k += 2) {
    for (int n = data[k + 1]; n > 0; --n) run.Write(data[k]);
  }
  for (int n = 0; n < LogoBytes; ++n) FUZZ_CHECK(Logo[n] == run.cells[n]);
  return 0;
}
