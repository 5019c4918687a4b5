// PNG files of RGBA images (8 bits a channel, no interlace), for the
// desktop's icon theme.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkassets/icon_image.h"

namespace norvane::tools {

// Empty when the image cannot be compressed (no memory).
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

}  // namespace norvane::tools
