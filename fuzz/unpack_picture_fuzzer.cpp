// libFuzzer target: UnpackPicture on any stream. No write may leave the picture, and it must
// hold what the stream gives pixel by pixel (pixel n = u + 168·v, a skip crossing row ends),
// 0 wherever the stream wrote nothing.
#include "fuzz/art_buffers.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeBlock(Picture, PictureBytes);
  UnpackPicture(data, size);

  CellRun run(PictureBytes, 0);
  for (std::size_t k = 0; k < size && !run.Full(); ++k) {
    if (data[k] >= 105) {
      run.Write(data[k]);
    } else {
      run.Skip(data[k]);
    }
  }
  for (int n = 0; n < PictureBytes; ++n) FUZZ_CHECK(Picture[n] == run.cells[n]);
  return 0;
}
