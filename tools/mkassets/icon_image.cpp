/*
 * Reads icon resources back into plain RGBA pictures. ParseIconDirectory tells which image sizes
 * exist and under which ids, DecodeIconImage turns the data of one such image into pixels, and
 * ScaleUp enlarges the result. Both readers compare the data's length with what its headers claim
 * before reading further, and give nothing on a mismatch.
 */
#include "tools/mkassets/icon_image.h"

namespace norvane::tools {
namespace {

// Does no bounds check: callers must first make sure that the bytes from `at` on exist.
std::uint32_t U16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at] | d[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
  return U16(d, at) | U16(d, at + 2) << 16;
}

// Rounds a row up to whole 32-bit units: 16 pixels take 16 bytes at 8 bits, and 4 bytes, not 2, at
// 1 bit.
std::size_t RowBytes(std::size_t width, std::size_t bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;

}  // namespace

std::optional<std::vector<IconDirectoryImage>> ParseIconDirectory(
    std::span<const std::uint8_t> data) {
  // Type 1 means icons; cursor directories carry 2.
  if (data.size() < kDirectoryHeader || U16(data, 0) != 0 || U16(data, 2) != 1) return std::nullopt;
  const std::size_t count = U16(data, 4);
  if (count == 0 || data.size() < kDirectoryHeader + count * kDirectoryEntry) return std::nullopt;
  std::vector<IconDirectoryImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryHeader + i * kDirectoryEntry;
    const int size = data[at] == 0 ? 256 : data[at];  // 256 is written as 0
    images.push_back({size, static_cast<std::uint16_t>(U16(data, at + 12))});
  }
  return images;
}

std::optional<RgbaImage> DecodeIconImage(std::span<const std::uint8_t> data) {
  if (data.size() < kInfoHeaderSize || U32(data, 0) != kInfoHeaderSize) return std::nullopt;
  const std::uint32_t width = U32(data, 4);
  const std::uint32_t doubleHeight = U32(data, 8);
  const std::uint32_t bits = U16(data, 14);
  // The stored height covers the colour rows and the mask, so a square image states twice its
  // width. Limiting the width to 256 also keeps the size sums below small.
  if (width == 0 || width > 256 || doubleHeight != 2 * width || bits != 8 ||
      U32(data, 16) != kBiRgb)
    return std::nullopt;
  const std::uint32_t used = U32(data, 32);
  // A count of 0 stands for the full 256 colours of an 8-bit image.
  const std::size_t colours = used == 0 ? 256 : used;
  if (colours > 256) return std::nullopt;
  const std::size_t n = width;
  const std::size_t palette = kInfoHeaderSize;
  const std::size_t colourRows = palette + colours * 4;
  const std::size_t maskRows = colourRows + RowBytes(n, 8) * n;
  // For 32 pixels and 256 colours: 40 + 1024 + 1024 + 128 = 2216 bytes at least.
  if (data.size() < maskRows + RowBytes(n, 1) * n) return std::nullopt;

  RgbaImage image{static_cast<int>(n), static_cast<int>(n), std::vector<std::uint8_t>(n * n * 4)};
  for (std::size_t y = 0; y < n; ++y) {
    const std::size_t fromBottom = n - 1 - y;  // both parts are stored bottom-up
    for (std::size_t x = 0; x < n; ++x) {
      const std::size_t index = data[colourRows + fromBottom * RowBytes(n, 8) + x];
      // An index past the palette would read colour rows as palette entries.
      if (index >= colours) return std::nullopt;
      const std::uint8_t maskByte = data[maskRows + fromBottom * RowBytes(n, 1) + x / 8];
      // The leftmost pixel is the highest bit: x = 10 is tested in byte 1 with 0x80 >> 2 = 0x20.
      const bool transparent = (maskByte & (0x80 >> (x % 8))) != 0;
      std::uint8_t* out = &image.rgba[(y * n + x) * 4];
      out[0] = data[palette + index * 4 + 2];  // RGBQUAD: blue, green, red, reserved
      out[1] = data[palette + index * 4 + 1];
      out[2] = data[palette + index * 4];
      out[3] = transparent ? 0 : 255;
    }
  }
  return image;
}

RgbaImage ScaleUp(const RgbaImage& image, int factor) {
  RgbaImage big{image.width * factor, image.height * factor, {}};
  big.rgba.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height) * 4);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) {
      // Integer division maps each block back to its source pixel: at factor 2, columns 4 and 5
      // both read column 2.
      const std::size_t from =
          (static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(image.width) +
           static_cast<std::size_t>(x / factor)) *
          4;
      const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(big.width) +
                              static_cast<std::size_t>(x)) *
                             4;
      for (int c = 0; c < 4; ++c) big.rgba[to + c] = image.rgba[from + c];
    }
  return big;
}

}  // namespace norvane::tools
