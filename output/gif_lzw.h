// The LZW coder of a GIF image's pixels, where a pixel may be coded in either of two indices: a
// pixel that kept its colour shows through the transparent index or is drawn in its colour's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The image data of a GIF image: the minimum code size `bits` (2 to 8), the codes of `count`
// pixels in blocks of at most 255 bytes, and the empty block that ends them. Pixel i is coded as
// `pixels[i]`, or as `others[i]` where that makes a longer string; both are below 1 << `bits`.
std::vector<std::uint8_t> CodeGifPixels(const std::uint8_t* pixels, const std::uint8_t* others,
                                        std::size_t count, int bits);
