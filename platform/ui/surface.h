// A pixel surface: 24-bit RGB, rows from the top. Every page window and every
// bitmap has one; the front-ends read the page's surface to show its picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui_types.h"

namespace norvane::platform {

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, COLORREF fill = RGB(0, 0, 0));
  // A copy shares the stamp of what it copied (which takes one for it).
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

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

  // Names what the surface holds now: equal stamps, equal pixels (a copy
  // keeps the stamp of what it copied; every change takes a new one, handed
  // out when next asked for). A reader that keeps the stamp of what it read
  // knows without looking at a pixel whether anything changed since.
  std::uint64_t Stamp() const;

  bool operator==(const Surface& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<BYTE> rgb_;
  mutable std::uint64_t stamp_ = 0;  // 0: changed since the last stamp
};

}  // namespace norvane::platform
