#include "platform/ui/surface.h"

#include <cstddef>

namespace norvane::platform {

Surface::Surface(int width, int height, COLORREF fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
  rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  Fill(fill);
}

COLORREF Surface::Pixel(int x, int y) const {
  if (!Contains(x, y)) return CLR_INVALID;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return RGB(rgb_[i], rgb_[i + 1], rgb_[i + 2]);
}

void Surface::SetPixel(int x, int y, COLORREF color) {
  if (!Contains(x, y)) return;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  rgb_[i] = GetRValue(color);
  rgb_[i + 1] = GetGValue(color);
  rgb_[i + 2] = GetBValue(color);
}

void Surface::Fill(COLORREF color) {
  for (std::size_t i = 0; i + 2 < rgb_.size(); i += 3) {
    rgb_[i] = GetRValue(color);
    rgb_[i + 1] = GetGValue(color);
    rgb_[i + 2] = GetBValue(color);
  }
}

}  // namespace norvane::platform
