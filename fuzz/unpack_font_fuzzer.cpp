// libFuzzer target: UnpackFont on any stream. No write may leave a glyph block, and the glyphs
// must hold what the stream gives cell by cell (cell n = 432·(glyph − 1) + 27·column + row),
// raised by one and outlined from the raised image.
#include "fuzz/art_buffers.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeGlyphBlocks();
  for (int g = 1; g <= GlyphCount; ++g) std::memset(GlyphSet[g], Untouched, GlyphBytes);
  UnpackFont(data, size);

  CellRun run(static_cast<std::size_t>(GlyphCount) * GlyphBytes, 0);
  for (std::size_t k = 0; k < size && !run.Full(); ++k) {
    if (data[k] >= 251) {
      run.Write(static_cast<std::uint8_t>(data[k] - 250 + 1));
    } else {
      run.Skip(data[k]);
    }
  }
  for (int g = 1; g <= GlyphCount; ++g) {
    const std::uint8_t* body = &run.cells[static_cast<std::size_t>(g - 1) * GlyphBytes];
    auto shaded = [body](int c, int r) {
      return c >= 0 && c < GlyphColumns && r >= 0 && r < GlyphRows && body[r + GlyphRows * c] > 1;
    };
    for (int c = 0; c < GlyphColumns; ++c) {
      for (int r = 0; r < GlyphRows; ++r) {
        std::uint8_t expected = body[r + GlyphRows * c];
        if (expected == 0 &&
            (shaded(c - 1, r) || shaded(c + 1, r) || shaded(c, r - 1) || shaded(c, r + 1))) {
          expected = 1;
        }
        FUZZ_CHECK(GlyphSet[g][r + GlyphRows * c] == expected);
      }
    }
  }
  return 0;
}
