/*
 * Decodes a 24-bit BMP into a Surface. The headers are checked first, then the whole pixel area is
 * checked against the data once, so the copying loop needs no checks of its own. The image is
 * built in a local Surface and handed over only at the end, which leaves `out` unchanged on
 * failure.
 */
#include "platform/ui/bmp.h"
#include "platform/res/byte_order.h"

#include <cstddef>
#include <cstdint>

namespace norvane::platform {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

std::size_t Stride(int width) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
  return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

}  // namespace

bool DecodeBmp(std::span<const BYTE> data, Surface* out) {
  std::size_t dib = 0;
  bool withFileHeader = false;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (data.size() < kFileHeaderSize) return false;
    dib = kFileHeaderSize;
    withFileHeader = true;
  }
  if (data.size() < dib + kInfoHeaderSize) return false;
  const std::uint32_t headerSize = ReadLe32(data.data() + dib);
  if (headerSize < kInfoHeaderSize || headerSize > data.size() - dib) return false;
  const auto width = static_cast<std::int32_t>(ReadLe32(data.data() + dib + 4));
  const auto height = static_cast<std::int32_t>(ReadLe32(data.data() + dib + 8));
  const std::uint16_t planes = ReadLe16(data.data() + dib + 12);
  const std::uint16_t bitCount = ReadLe16(data.data() + dib + 14);
  const std::uint32_t compression = ReadLe32(data.data() + dib + 16);
  const std::uint32_t colorsUsed = ReadLe32(data.data() + dib + 32);
  if (planes != 1 || bitCount != 24 || compression != 0) return false;
  // The lower bound on height also rules out the one negative value that could not be negated
  // below.
  if (width <= 0 || width > kMaxBitmapSide || height == 0 || height < -kMaxBitmapSide ||
      height > kMaxBitmapSide) {
    return false;
  }
  const int rows = height > 0 ? height : -height;
  std::size_t offset = 0;
  if (withFileHeader) {
    offset = ReadLe32(data.data() + 10);
    if (offset < dib + headerSize) return false;
  } else {
    if (colorsUsed > 256) return false;
    // Without a file header nothing gives the pixel offset, so it is worked out: the pixels follow
    // the header and any colour table, at 4 bytes an entry.
    offset = dib + headerSize + static_cast<std::size_t>(colorsUsed) * 4;
  }
  const std::size_t stride = Stride(width);
  // The offset is tested first, so that the subtraction cannot wrap.
  if (offset > data.size() || stride * rows > data.size() - offset) return false;

  Surface image(width, rows);
  for (int row = 0; row < rows; ++row) {
    // With a positive height the first stored row is the bottom one: of 3 rows, row 0 goes to y =
    // 2.
    const int y = height > 0 ? rows - 1 - row : row;
    const std::size_t line = offset + stride * row;
    for (int x = 0; x < width; ++x) {
      const std::size_t p = line + static_cast<std::size_t>(x) * 3;
      // Pixels are stored blue, green, red.
      image.SetPixel(x, y, RGB(data[p + 2], data[p + 1], data[p]));
    }
  }
  *out = std::move(image);
  return true;
}

}  // namespace norvane::platform
