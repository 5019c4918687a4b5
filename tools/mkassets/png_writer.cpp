/*
 * Builds a PNG in memory from one RGBA image: the signature, then an IHDR, an IDAT and an IEND
 * chunk, appended by PutChunk to one vector, so the order of the calls is the order in the file.
 * The rows are gathered and compressed as a whole before their chunk is written, and a failed
 * compression drops the partial result.
 */
#include "tools/mkassets/png_writer.h"

#include <zlib.h>

#include <string_view>

namespace norvane::tools {
namespace {

// Most significant byte first, as PNG stores its numbers: 260 becomes 00 00 01 04.
void PutU32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Length, type, data and the CRC-32 of type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
  PutU32Be(out, static_cast<std::uint32_t>(data.size()));
  // An offset rather than a pointer, since the inserts may move the buffer.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutU32Be(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<std::uint8_t> header;
  PutU32Be(header, static_cast<std::uint32_t>(image.width));
  PutU32Be(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(out, "IHDR", header);

  // Each row with filter type 0 (none) in front.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(0);
    const auto row = image.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
  }
  // The worst-case size goes in; compress2 replaces it with the real one, to which the buffer is
  // then cut.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.resize(packedSize);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace norvane::tools
