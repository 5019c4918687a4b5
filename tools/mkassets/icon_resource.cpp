/*
 * Encodes palette icons in the layout of Windows resources. EncodeIconImage produces the data of
 * one image, and EncodeIconDirectory the group that lists the images. Each directory entry states
 * its image's encoded size, so the images have to be encoded first.
 */
#include "tools/mkassets/icon_resource.h"

#include "tools/mkassets/le_bytes.h"

namespace norvane::tools {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint32_t RowBytes(int width, int bitsPerPixel) {
  return static_cast<std::uint32_t>(((width * bitsPerPixel + 31) / 32) * 4);
}

}  // namespace

std::vector<std::uint8_t> EncodeIconImage(const PaletteIcon& icon) {
  const int n = icon.size;
  const std::uint32_t colourRow = RowBytes(n, 8);
  const std::uint32_t maskRow = RowBytes(n, 1);
  std::vector<std::uint8_t> out;
  PutU32(out, kInfoHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(n));
  PutU32(out, static_cast<std::uint32_t>(2 * n));  // colour rows and mask rows
  PutU16(out, 1);                                  // planes
  PutU16(out, 8);                                  // bits per pixel
  PutU32(out, 0);                                  // BI_RGB
  // Counts both parts without header or palette: (32 + 4) * 32 = 1152 for a 32-pixel icon.
  PutU32(out, (colourRow + maskRow) * static_cast<std::uint32_t>(n));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 256);  // colours used
  PutU32(out, 0);
  // The header above promises 256 colours, so the palette must have precisely that many entries;
  // otherwise readers would look for the colour rows in the wrong place.
  for (const Rgb& c : icon.palette) {  // RGBQUAD: blue, green, red, reserved
    PutU8(out, c.b);
    PutU8(out, c.g);
    PutU8(out, c.r);
    PutU8(out, 0);
  }
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) PutU8(out, icon.colours.At(x, y));
    // Adds nothing at 16 or 32 pixels, whose rows already end on a four-byte boundary.
    for (std::uint32_t pad = static_cast<std::uint32_t>(n); pad < colourRow; ++pad) PutU8(out, 0);
  }
  // The mask: a set bit lets the background through.
  for (int y = n - 1; y >= 0; --y) {
    // Starts with every pixel opaque; the padding bits stay 0.
    std::vector<std::uint8_t> row(maskRow, 0);
    for (int x = 0; x < n; ++x)
      if (!icon.opaque.At(x, y)) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<std::uint8_t> EncodeIconDirectory(const std::vector<IconDirectoryEntry>& entries) {
  std::vector<std::uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icons
  PutU16(out, static_cast<std::uint32_t>(entries.size()));
  for (const IconDirectoryEntry& e : entries) {
    // One byte holds the size, so 256 becomes 0, which is how the format writes it.
    PutU8(out, static_cast<std::uint32_t>(e.icon->size));
    PutU8(out, static_cast<std::uint32_t>(e.icon->size));
    PutU8(out, 0);  // 256 colours are written as 0
    PutU8(out, 0);
    PutU16(out, 1);  // planes
    PutU16(out, 8);  // bits per pixel
    PutU32(out, e.bytes);
    // The id ends a 14-byte entry.
    PutU16(out, e.resourceId);
  }
  return out;
}

}  // namespace norvane::tools
