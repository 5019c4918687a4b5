/*
 * Cuts the painted part out of a page's left strip and turns a surface's three-byte pixels into
 * 0xRRGGBB words. SidePictureOf and PixelsOf both read through PixelAt and compare with the
 * background as ToRgb orders it, so only an exact colour match becomes white. SameSideStrip
 * compares raw bytes and needs no background, so a caller can test whether an earlier cut still
 * holds.
 */
#include "platform/shell/side_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/window.h"

namespace norvane::platform::shell {
namespace {

// The strip left free for the picture, in dialog units.
constexpr int kStripUnits = 60;

// Rows follow each other without padding: in a surface 100 wide, pixel (2, 1) starts at byte (1 *
// 100 + 2) * 3 = 306. The caller keeps x and y inside the surface.
std::uint32_t PixelAt(const Surface& s, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width()) +
                         static_cast<std::size_t>(x)) *
                        3;
  const std::vector<BYTE>& rgb = s.rgb();
  return (static_cast<std::uint32_t>(rgb[i]) << 16) |
         (static_cast<std::uint32_t>(rgb[i + 1]) << 8) | rgb[i + 2];
}

std::uint32_t ToRgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The cap at the page's width keeps the strip loops and the memcmp inside one row.
int StripWidth(const Surface& page) {
  return std::min<int>(DialogUnitsToPixelsX(kStripUnits), page.width());
}

}  // namespace

bool SameSideStrip(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  const std::size_t row = static_cast<std::size_t>(a.width()) * 3;
  const std::size_t strip = static_cast<std::size_t>(StripWidth(a)) * 3;
  for (std::size_t y = 0; y < static_cast<std::size_t>(a.height()); ++y) {
    if (std::memcmp(a.rgb().data() + y * row, b.rgb().data() + y * row, strip) != 0) return false;
  }
  return true;
}

std::optional<PixelSurface> SidePictureOf(const Surface& page, COLORREF background) {
  const int strip = StripWidth(page);
  const std::uint32_t back = ToRgb(background);
  int width = 0;
  int height = 0;
  // Painted pixels at (4, 2) and (1, 7) give width 5 and height 8. Empty columns on the left and
  // rows at the top stay.
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < strip; ++x) {
      if (PixelAt(page, x, y) != back) {
        width = std::max(width, x + 1);
        height = y + 1;
      }
    }
  }
  if (width == 0) return std::nullopt;
  PixelSurface picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = PixelAt(page, x, y);
      picture.pixels.push_back(p == back ? kTransparentWhite : p);
    }
  }
  return picture;
}

PixelSurface PixelsOf(const Surface& surface, COLORREF background) {
  const std::uint32_t back = ToRgb(background);
  PixelSurface pixels;
  pixels.width = surface.width();
  pixels.height = surface.height();
  pixels.pixels.reserve(static_cast<std::size_t>(pixels.width) *
                        static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t p = PixelAt(surface, x, y);
      pixels.pixels.push_back(p == back ? kTransparentWhite : p);
    }
  }
  return pixels;
}

}  // namespace norvane::platform::shell
