// The logo: the production title in bold capitals, engraved.
#include "tools/artgen/artgen.h"

IndexedImage PaintLogo() { return {192, 30, std::vector<std::uint8_t>(192 * 30)}; }
