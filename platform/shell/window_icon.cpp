/*
 * Turns an icon handle into rows of pixels with alpha, top row first. IconPixelsOf walks the
 * icon's group directory, picks the entry with the widest image and finds the RT_ICON resource it
 * names; DecodeIconImage then reads that bitmap. Each checks the resource's length before it reads
 * entries or pixels, and a failed check gives nullopt, not a partial image.
 */
#include "platform/shell/window_icon.h"

#include "platform/res/resource.h"
#include "platform/ui/app.h"
#include "platform/ui/icon.h"

namespace norvane::platform::shell {
namespace {

// Joins the bytes little-endian, so 0x34, 0x12 gives 0x1234, and works at any alignment.
std::uint32_t U16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
  return U16(p) | (U16(p + 2) << 16);
}

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kGroupEntry = 14;
constexpr std::size_t kInfoHeader = 40;

}  // namespace

std::optional<IconPixels> DecodeIconImage(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kInfoHeader || U32(data) < kInfoHeader) return std::nullopt;
  const std::size_t header = U32(data);
  const int width = static_cast<int>(U32(data + 4));
  // The stored height counts both sets of rows: 64 for an icon 32 high.
  const int height = static_cast<int>(U32(data + 8)) / 2;  // colour rows and mask rows
  const unsigned bits = U16(data + 14);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || U32(data + 16) != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // A stored count of zero means a full palette, 16 colours at 4 bits. Above 8 bits there is no
  // palette and the pixels follow the header directly.
  std::size_t colours = bits <= 8 ? U32(data + 32) : 0;
  if (bits <= 8 && colours == 0) colours = std::size_t{1} << bits;
  const std::size_t palette = header;
  const std::size_t pixels = palette + colours * 4;
  // Rows are padded to whole 32-bit words. An image 20 wide at 4 bits needs 80 bits, so 12 bytes a
  // row; its mask row needs 20 bits, so 4 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t mask = pixels + stride * static_cast<std::size_t>(height);
  // The mask comes last, so this one test covers the palette and colour rows too, and the loops
  // below can index without checking the size.
  if (mask + maskStride * static_cast<std::size_t>(height) > size) return std::nullopt;

  IconPixels icon;
  icon.width = width;
  icon.height = height;
  icon.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(height - 1 - y);  // bottom-up
    const std::uint8_t* colour = data + pixels + row * stride;
    const std::uint8_t* transparent = data + mask + row * maskStride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t bgr = 0;
      std::uint32_t alpha = 0xFF;
      if (bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shifted by 8 - 4 - 4 = 0, its low half.
        const unsigned index = (colour[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
        // A palette may be shorter than the bit depth allows; an index beyond it would read pixel
        // bytes as a colour.
        if (index >= colours) return std::nullopt;
        bgr = U32(data + palette + index * 4) & 0xFFFFFF;
      } else {
        const std::uint8_t* p = colour + static_cast<std::size_t>(x) * (bits / 8);
        bgr = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        if (bits == 32) alpha = p[3];
      }
      if ((transparent[x / 8] >> (7 - x % 8)) & 1) alpha = 0;
      const std::uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
      icon.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = (alpha << 24) | rgb;
    }
  }
  return icon;
}

std::optional<IconPixels> IconPixelsOf(HICON icon) {
  HRSRC group = IconResource(icon);
  if (group == nullptr) return std::nullopt;
  HINSTANCE module = AfxGetResourceHandle();
  const auto* dir = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, group)));
  const std::size_t size = SizeofResource(module, group);
  if (dir == nullptr || size < kDirectoryHeader) return std::nullopt;
  const std::size_t count = U16(dir + 4);
  if (size < kDirectoryHeader + count * kGroupEntry) return std::nullopt;
  // The largest image: the desktop scales down better than up.
  int best = -1;
  std::uint32_t bestSide = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = dir + kDirectoryHeader + i * kGroupEntry;
    // A width byte of 0 stands for 256. Of equally wide images the first is kept, and best stays
    // -1 only for an empty directory.
    const std::uint32_t side = entry[0] == 0 ? 256 : entry[0];
    if (side > bestSide) {
      bestSide = side;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return std::nullopt;
  const std::uint8_t* entry = dir + kDirectoryHeader + static_cast<std::size_t>(best) * kGroupEntry;
  HRSRC image = FindResource(module, MAKEINTRESOURCE(U16(entry + 12)), RT_ICON);
  if (image == nullptr) return std::nullopt;
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, image)));
  return DecodeIconImage(data, SizeofResource(module, image));
}

}  // namespace norvane::platform::shell
