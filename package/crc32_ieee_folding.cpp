// Folding CRC-32 with carry-less multiplication.
//
// In the reflected CRC the first bit of the message is the least significant
// bit of its first byte, so a 16-byte block loaded little-endian holds the
// coefficients of x^127 (bit 0) down to x^0 (bit 127), counted from the end of
// the block. Folding a block forward by D bits multiplies it by x^D modulo P:
// its low half H (x^127..x^64) becomes H * (x^(D+64) mod P) and its high half
// L becomes L * (x^D mod P), each product at most 96 bits wide, and the sum is
// congruent to the block moved D bits on. Four blocks are folded side by side
// over 64 bytes; at the end they are folded into one, and its 16 bytes go
// through the byte-wise table from a zero register: that yields the remainder
// of everything folded so far, which is the CRC register.
#include "package/crc32_ieee.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace norvane::package {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

// x^e mod P in normal bit order.
constexpr std::uint32_t XPowerModP(unsigned e) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < e; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// A remainder as the reflected 64-bit operand of a carry-less multiply. The
// product of two reflected operands comes out one bit short of the reflected
// 128-bit form (it is 127 bits wide), that is multiplied by x: the constants
// carry one power of x less to make up for it.
constexpr std::uint64_t Operand(unsigned e) {
  const std::uint32_t k = XPowerModP(e - 1);
  std::uint64_t out = 0;
  for (int d = 0; d < 32; ++d) {
    if ((k >> d) & 1) out |= std::uint64_t{1} << (63 - d);
  }
  return out;
}

struct FoldConstants {
  std::uint64_t forH;  // x^(D+64), for the low quadword
  std::uint64_t forL;  // x^D, for the high quadword
};
constexpr FoldConstants Fold(unsigned distance) {
  return {Operand(distance + 64), Operand(distance)};
}

constexpr FoldConstants kFold512 = Fold(512);
constexpr FoldConstants kFold384 = Fold(384);
constexpr FoldConstants kFold256 = Fold(256);
constexpr FoldConstants kFold128 = Fold(128);

}  // namespace

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("pclmul,sse2"))) inline __m128i Constants(const FoldConstants& k) {
  return _mm_set_epi64x(static_cast<long long>(k.forL), static_cast<long long>(k.forH));
}

__attribute__((target("pclmul,sse2"))) inline __m128i FoldBlock(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

bool Crc32IeeeFoldingAvailable() {
  return __builtin_cpu_supports("pclmul");
}

__attribute__((target("pclmul,sse2"))) std::uint32_t Crc32IeeeUpdateFolding(
    std::uint32_t reg, const std::uint8_t* data, std::size_t size) {
  if (size < 64) return Crc32IeeeUpdateTables(reg, data, size);

  // The register enters as if XORed into the first four message bytes.
  __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = Load(data + 16);
  __m128i x2 = Load(data + 32);
  __m128i x3 = Load(data + 48);
  data += 64;
  size -= 64;

  const __m128i k512 = Constants(kFold512);
  while (size >= 64) {
    x0 = _mm_xor_si128(FoldBlock(x0, k512), Load(data));
    x1 = _mm_xor_si128(FoldBlock(x1, k512), Load(data + 16));
    x2 = _mm_xor_si128(FoldBlock(x2, k512), Load(data + 32));
    x3 = _mm_xor_si128(FoldBlock(x3, k512), Load(data + 48));
    data += 64;
    size -= 64;
  }

  __m128i x = _mm_xor_si128(FoldBlock(x0, Constants(kFold384)), FoldBlock(x1, Constants(kFold256)));
  x = _mm_xor_si128(x, FoldBlock(x2, Constants(kFold128)));
  x = _mm_xor_si128(x, x3);

  const __m128i k128 = Constants(kFold128);
  while (size >= 16) {
    x = _mm_xor_si128(FoldBlock(x, k128), Load(data));
    data += 16;
    size -= 16;
  }

  alignas(16) std::uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
  reg = Crc32IeeeUpdateTables(0, folded, sizeof folded);
  return Crc32IeeeUpdateTables(reg, data, size);
}

#else

bool Crc32IeeeFoldingAvailable() {
  return false;
}

std::uint32_t Crc32IeeeUpdateFolding(std::uint32_t reg, const std::uint8_t* data,
                                     std::size_t size) {
  return Crc32IeeeUpdateTables(reg, data, size);
}

#endif

}  // namespace norvane::package
