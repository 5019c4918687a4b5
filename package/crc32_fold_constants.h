// The constants of the folding CRC-32 (carry-less multiplication).
//
// In the reflected CRC the first bit of the message is the least significant
// bit of its first byte, so a 16-byte block loaded little-endian holds the
// coefficients of x^127 (bit 0) down to x^0 (bit 127), counted from the end of
// the block. Folding a block forward by D bits multiplies it by x^D modulo P:
// its low quadword H (x^127..x^64) becomes H * (x^(D+64) mod P) and its high
// quadword L becomes L * (x^D mod P); each product is at most 96 bits wide and
// their sum is congruent to the block moved D bits on. When everything has
// been folded into one block, its 16 bytes go through the byte-wise table from
// a zero register, which leaves the remainder: the CRC register.
#pragma once

#include <cstdint>

namespace norvane::package::fold {

inline constexpr std::uint32_t kPolynomial = 0x04C11DB7;

// x^e mod P in normal bit order.
constexpr std::uint32_t XPowerModP(unsigned e) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < e; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// x^e mod P as the reflected 64-bit operand of a carry-less multiply. The
// product of two reflected operands comes out one bit short of the reflected
// 128-bit form (it is 127 bits wide), that is multiplied by x: the constant
// carries one power of x less to make up for it.
constexpr std::uint64_t Operand(unsigned e) {
  const std::uint32_t k = XPowerModP(e - 1);
  std::uint64_t out = 0;
  for (int d = 0; d < 32; ++d) {
    if ((k >> d) & 1) out |= std::uint64_t{1} << (63 - d);
  }
  return out;
}

struct Constants {
  std::uint64_t forH;  // x^(D+64): multiplies the low quadword
  std::uint64_t forL;  // x^D: multiplies the high quadword
};

constexpr Constants By(unsigned distanceBits) {
  return {Operand(distanceBits + 64), Operand(distanceBits)};
}

}  // namespace norvane::package::fold
