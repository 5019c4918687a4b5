/*
 * Encodes a surface as an uncompressed 24-bit BMP in one vector: the optional file header, the
 * info header, then the pixel rows from the bottom up. The sizes are worked out first, because the
 * headers state them before any pixel is written.
 */
#include "tools/mkassets/bmp_writer.h"

#include <cstddef>
#include <cstdint>

#include "tools/mkassets/le_bytes.h"

namespace norvane::tools {

std::vector<platform::BYTE> EncodeBmp24(const platform::Surface& image, bool withFileHeader) {
  constexpr std::size_t kFileHeaderSize = 14;
  constexpr std::size_t kInfoHeaderSize = 40;
  // Rows are padded to a multiple of four bytes: 81 pixels take 243 bytes, so the stride is 244
  // and each row ends in one zero.
  const std::size_t stride = (static_cast<std::size_t>(image.width()) * 3 + 3) & ~std::size_t{3};
  const std::size_t pixelBytes = stride * image.height();
  // Pixels follow the headers directly, as 24-bit images need no palette: at 54 with the file
  // header.
  const std::size_t offset = (withFileHeader ? kFileHeaderSize : 0) + kInfoHeaderSize;
  std::vector<platform::BYTE> out;
  out.reserve(offset + pixelBytes);
  if (withFileHeader) {
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<std::uint32_t>(offset + pixelBytes));
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(offset));
  }
  PutU32(out, kInfoHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(image.width()));
  PutU32(out, static_cast<std::uint32_t>(image.height()));  // positive: bottom-up
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<std::uint32_t>(pixelBytes));
  PutU32(out, 2835);  // 72 dpi
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const platform::COLORREF c = image.Pixel(x, y);
      // BMP stores blue, green, red.
      out.push_back(platform::GetBValue(c));
      out.push_back(platform::GetGValue(c));
      out.push_back(platform::GetRValue(c));
    }
    for (std::size_t pad = static_cast<std::size_t>(image.width()) * 3; pad < stride; ++pad) {
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace norvane::tools
