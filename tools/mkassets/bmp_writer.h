// Writes 24-bit BMP images, as the side picture is stored: bottom-up rows,
// with the file header or, as an RT_BITMAP resource holds it, without.
#pragma once

#include <vector>

#include "platform/ui/surface.h"

namespace norvane::tools {

std::vector<platform::BYTE> EncodeBmp24(const platform::Surface& image, bool withFileHeader = true);

}  // namespace norvane::tools
