// A pixel surface: 24-bit RGB, rows from the top. Every page window and every
// bitmap has one; the front-ends read the page's surface to show its picture.
#pragma once

#include <vector>

#include "platform/ui/ui_types.h"

namespace norvane::platform {

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, COLORREF fill = RGB(0, 0, 0));

  int width() const { return width_; }
  int height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // CLR_INVALID outside the surface.
  COLORREF Pixel(int x, int y) const;
  // Ignored outside the surface.
  void SetPixel(int x, int y, COLORREF color);
  void Fill(COLORREF color);

  // R, G, B bytes per pixel, rows from the top, no padding.
  const std::vector<BYTE>& rgb() const { return rgb_; }

  bool operator==(const Surface&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<BYTE> rgb_;
};

}  // namespace norvane::platform
