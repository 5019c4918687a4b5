// Folding CRC-32 with PCLMULQDQ: four 16-byte blocks side by side, 64 bytes a
// step (see crc32_fold_constants.h).
#include "package/crc32_ieee.h"

#include "package/crc32_fold_constants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace norvane::package {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("pclmul,sse2"))) inline __m128i Constants(const fold::Constants& k) {
  // The intrinsic takes the high quadword first, so forL lines up with a block's high quadword and
  // forH with its low one.
  return _mm_set_epi64x(static_cast<long long>(k.forL), static_cast<long long>(k.forH));
}

__attribute__((target("pclmul,sse2"))) inline __m128i FoldBlock(__m128i x, __m128i k) {
  // Selector 0x00 multiplies the two low quadwords, 0x11 the two high ones; XOR adds the products
  // without carries.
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
  // The four lanes need 64 bytes to start, and the subtraction below would wrap on fewer.
  if (size < 64) return Crc32IeeeUpdateTables(reg, data, size);

  // The register enters as if XORed into the first four message bytes.
  __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = Load(data + 16);
  __m128i x2 = Load(data + 32);
  __m128i x3 = Load(data + 48);
  data += 64;
  size -= 64;

  // Each lane moves on by 64 bytes a step, which is 512 bits.
  const __m128i k512 = Constants(fold::By(512));
  while (size >= 64) {
    x0 = _mm_xor_si128(FoldBlock(x0, k512), Load(data));
    x1 = _mm_xor_si128(FoldBlock(x1, k512), Load(data + 16));
    x2 = _mm_xor_si128(FoldBlock(x2, k512), Load(data + 32));
    x3 = _mm_xor_si128(FoldBlock(x3, k512), Load(data + 48));
    data += 64;
    size -= 64;
  }

  // x0 lies 48 bytes before x3, x1 32 and x2 16: hence 384, 256 and 128 bits.
  __m128i x = _mm_xor_si128(FoldBlock(x0, Constants(fold::By(384))),
                            FoldBlock(x1, Constants(fold::By(256))));
  x = _mm_xor_si128(x, FoldBlock(x2, Constants(fold::By(128))));
  x = _mm_xor_si128(x, x3);

  const __m128i k128 = Constants(fold::By(128));
  // Of 100 bytes, 64 fill the lanes, two rounds here take 32 and the tables finish the last 4.
  while (size >= 16) {
    x = _mm_xor_si128(FoldBlock(x, k128), Load(data));
    data += 16;
    size -= 16;
  }

  alignas(16) std::uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
  // The incoming register is already part of x0, so the folded block starts from zero; the tail
  // then continues from its result.
  reg = Crc32IeeeUpdateTables(0, folded, sizeof folded);
  return Crc32IeeeUpdateTables(reg, data, size);
}

#else

bool Crc32IeeeFoldingAvailable() {
  return false;
}

// On other processors the same call gives the same register through the tables.
std::uint32_t Crc32IeeeUpdateFolding(std::uint32_t reg, const std::uint8_t* data,
                                     std::size_t size) {
  return Crc32IeeeUpdateTables(reg, data, size);
}

#endif

}  // namespace norvane::package
