/*
 * Computes CRCs of 1 to 32 bits with a 256-entry table that the constructor builds for the chosen
 * bit order. Both Update forms advance the same register, and GetResult converts a copy of it, so
 * feeding may go on after a result is taken.
 */
#include "package/crc32.h"

#include "package/crc32_ieee.h"

namespace norvane::package {
namespace {

std::uint32_t Reflect(std::uint32_t value, int bits) {
  std::uint32_t out = 0;
  for (int i = 0; i < bits; ++i) {
    out = (out << 1) | (value & 1);
    value >>= 1;
  }
  return out;
}

std::uint32_t Mask(int width) {
  // Shifting a 32-bit value by 32 is undefined, so full width is a case of its own; width 8 gives
  // 0xFF.
  return width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

}  // namespace

Crc32::Crc32(const Crc32Parameters& p)
    : width(p.width < 1 ? 1 : (p.width > 32 ? 32 : p.width)),
      polynomial(p.polynomial & Mask(width)),
      reflectIn(p.reflectIn),
      reflectOut(p.reflectOut),
      finalXor(p.finalXor & Mask(width)),
      crc(0),
      standard(p == kCrc32Ieee),
      table{} {
  const std::uint32_t initial = p.initial & Mask(width);
  if (reflectIn) {
    const std::uint32_t reflected = Reflect(polynomial, width);
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t r = b;
      for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ reflected : r >> 1;
      table[b] = r;
    }
    crc = Reflect(initial, width);
  } else {
    // Widths below 8 work too, since the polynomial sits at the top: width 5 shifts by 27.
    const int shift = 32 - width;
    const std::uint32_t aligned = polynomial << shift;
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t r = b << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ aligned : r << 1;
      table[b] = r;
    }
    crc = initial << shift;
  }
}

void Crc32::Update(std::uint8_t byte) {
  if (reflectIn) {
    crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
  } else {
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
}

void Crc32::Update(const std::uint8_t* data, std::size_t size) {
  if (standard) {
    crc = Crc32IeeeUpdate(crc, data, size);
    return;
  }
  for (std::size_t i = 0; i < size; ++i) Update(data[i]);
}

std::uint32_t Crc32::GetResult() const {
  // The register in normal bit order, in the low `width` bits.
  const std::uint32_t normal = reflectIn ? Reflect(crc, width) : crc >> (32 - width);
  // With both flags set, the second reflection undoes the first and gives the register as kept.
  const std::uint32_t out = reflectOut ? Reflect(normal, width) : normal;
  return (out ^ finalXor) & Mask(width);
}

}  // namespace norvane::package
