#include "package/descramble_kernel.h"

#include "package/scramble_constants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace norvane::package {

#if defined(__SSE2__)

// A byte rotation from two 16-bit shifts, each masked to the bits that stayed
// within their byte.
std::size_t DescrambleBlock(std::uint8_t* data, std::size_t size, unsigned rotation,
                            const KeyTable& keys) {
  rotation &= 7;
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(rotation));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(8 - rotation));
  const __m128i keepLeft = _mm_set1_epi8(static_cast<char>((0xFF << rotation) & 0xFF));
  const __m128i keepRight = _mm_set1_epi8(static_cast<char>(0xFF >> (8 - rotation)));
  const auto rotate = [&](__m128i x) {
    return _mm_or_si128(_mm_and_si128(_mm_sll_epi16(x, left), keepLeft),
                        _mm_and_si128(_mm_srl_epi16(x, right), keepRight));
  };

  std::size_t done = 0;
  std::size_t phase = 0;
  for (; done + kKeyStride <= size; done += kKeyStride) {
    __m128i* p = reinterpret_cast<__m128i*>(data + done);
    const __m128i* k = reinterpret_cast<const __m128i*>(keys.data() + phase);
    for (int lane = 0; lane < 4; ++lane) {
      const __m128i x = _mm_loadu_si128(p + lane);
      _mm_storeu_si128(p + lane, _mm_xor_si128(rotate(x), _mm_loadu_si128(k + lane)));
    }
    phase = (phase + kKeyStride) % kKeyPeriod;
  }
  return done;
}

#else

std::size_t DescrambleBlock(std::uint8_t* data, std::size_t size, unsigned rotation,
                            const KeyTable& keys) {
  const std::size_t done = size / kKeyStride * kKeyStride;
  for (std::size_t i = 0; i < done; ++i) {
    data[i] = RotateLeft(data[i], rotation) ^ keys[i % kKeyPeriod];
  }
  return done;
}

#endif

}  // namespace norvane::package
