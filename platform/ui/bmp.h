// 24-bit BMP images: the side picture's format. The decoder takes a whole file
// (BITMAPFILEHEADER first) or, as Windows stores RT_BITMAP resources, the
// device-independent bitmap alone (BITMAPINFOHEADER first); rows bottom-up
// (positive height) or top-down (negative height).
#pragma once

#include <span>
#include <vector>

#include "platform/ui/surface.h"

namespace norvane::platform {

// Bounds-checked: false for anything but an uncompressed 24-bit image of at
// most kMaxBitmapSide pixels a side; `out` is untouched then.
inline constexpr int kMaxBitmapSide = 16384;
bool DecodeBmp(std::span<const BYTE> data, Surface* out);

}  // namespace norvane::platform
