// Folding CRC-32 with VPCLMULQDQ on AVX-512: sixteen 16-byte blocks side by
// side in four registers, 256 bytes a step (see crc32_fold_constants.h).
// Blocks shorter than two steps go to the 64-byte engine.
#include "package/crc32_ieee.h"

#include "package/crc32_fold_constants.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace norvane::package {

#if defined(__x86_64__)

namespace {

#define NORVANE_WIDE __attribute__((target("avx512f,vpclmulqdq,pclmul")))

NORVANE_WIDE inline __m512i WideConstants(const fold::Constants& k) {
  const auto h = static_cast<long long>(k.forH);
  const auto l = static_cast<long long>(k.forL);
  return _mm512_set_epi64(l, h, l, h, l, h, l, h);
}

// Folds the four blocks of `x` and adds `next` (three-way XOR).
NORVANE_WIDE inline __m512i FoldInto(__m512i x, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                   _mm512_clmulepi64_epi128(x, k, 0x11), next, 0x96);
}

NORVANE_WIDE inline __m512i WideLoad(const std::uint8_t* p) {
  return _mm512_loadu_si512(p);
}

}  // namespace

bool Crc32IeeeWideFoldingAvailable() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq") &&
         __builtin_cpu_supports("pclmul");
}

NORVANE_WIDE std::uint32_t Crc32IeeeUpdateWideFolding(std::uint32_t reg, const std::uint8_t* data,
                                                      std::size_t size) {
  if (size < 512) return Crc32IeeeUpdateFolding(reg, data, size);

  // The register enters as if XORed into the first four message bytes.
  __m512i z0 = _mm512_xor_si512(WideLoad(data), _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, reg));
  __m512i z1 = WideLoad(data + 64);
  __m512i z2 = WideLoad(data + 128);
  __m512i z3 = WideLoad(data + 192);
  data += 256;
  size -= 256;

  const __m512i k2048 = WideConstants(fold::By(2048));
  while (size >= 256) {
    z0 = FoldInto(z0, k2048, WideLoad(data));
    z1 = FoldInto(z1, k2048, WideLoad(data + 64));
    z2 = FoldInto(z2, k2048, WideLoad(data + 128));
    z3 = FoldInto(z3, k2048, WideLoad(data + 192));
    data += 256;
    size -= 256;
  }

  // Four registers into one, which then stands for everything so far as
  // the last 64 message bytes of a zero register would; the 64-byte engine
  // takes it from there, and then what is left (up to 255 bytes).
  __m512i z = FoldInto(z0, WideConstants(fold::By(1536)), z3);
  z = FoldInto(z1, WideConstants(fold::By(1024)), z);
  z = FoldInto(z2, WideConstants(fold::By(512)), z);
  alignas(64) std::uint8_t folded[64];
  _mm512_store_si512(folded, z);
  reg = Crc32IeeeUpdateFolding(0, folded, sizeof folded);
  return Crc32IeeeUpdateFolding(reg, data, size);
}

#undef NORVANE_WIDE

#else

bool Crc32IeeeWideFoldingAvailable() {
  return false;
}

std::uint32_t Crc32IeeeUpdateWideFolding(std::uint32_t reg, const std::uint8_t* data,
                                         std::size_t size) {
  return Crc32IeeeUpdateFolding(reg, data, size);
}

#endif

}  // namespace norvane::package
