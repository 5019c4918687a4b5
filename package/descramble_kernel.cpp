/*
 * Undoes the package's rotate-and-XOR scrambling in whole 64-byte steps, with a plain byte loop
 * and two vector kernels that can stand in for one another. DescrambleBlock settles once on the
 * widest kernel the processor can run and hands over to DescrambleBlockWith, which brings the
 * rotation into range and dispatches. A kernel works in place, starts at key 0 of the table and
 * returns the bytes done, leaving a tail shorter than a step untouched.
 */
#include "package/descramble_kernel.h"

#include "package/scramble_constants.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace norvane::package {
namespace {

std::size_t DescrambleBytes(std::uint8_t* data, std::size_t size, unsigned rotation,
                            const KeyTable& keys) {
  // Rounded down to whole steps so that the count matches the vector kernels: 200 bytes give 192,
  // and the last 8 are left.
  const std::size_t done = size / kKeyStride * kKeyStride;
  for (std::size_t i = 0; i < done; ++i) {
    data[i] = RotateLeft(data[i], rotation) ^ keys[i % kKeyPeriod];
  }
  return done;
}

#if defined(__x86_64__)

// A byte rotation from two 16-bit shifts, each masked to the bits that stayed
// within their byte.
std::size_t DescrambleSse2(std::uint8_t* data, std::size_t size, unsigned rotation,
                           const KeyTable& keys) {
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(rotation));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(8 - rotation));
  // For a rotation of 3 the masks are 0xF8 and 0x07. The byte 0x81 then gives 0x08 from the left
  // shift and 0x04 from the right one, together 0x0C. For 0 they are 0xFF and 0x00, so the byte
  // passes through unchanged.
  const __m128i keepLeft = _mm_set1_epi8(static_cast<char>((0xFF << rotation) & 0xFF));
  const __m128i keepRight = _mm_set1_epi8(static_cast<char>(0xFF >> (8 - rotation)));

  std::size_t done = 0;
  std::size_t phase = 0;
  for (; done + kKeyStride <= size; done += kKeyStride) {
    __m128i* p = reinterpret_cast<__m128i*>(data + done);
    const __m128i* k = reinterpret_cast<const __m128i*>(keys.data() + phase);
    for (int lane = 0; lane < 4; ++lane) {
      const __m128i x = _mm_loadu_si128(p + lane);
      const __m128i rotated = _mm_or_si128(_mm_and_si128(_mm_sll_epi16(x, left), keepLeft),
                                           _mm_and_si128(_mm_srl_epi16(x, right), keepRight));
      _mm_storeu_si128(p + lane, _mm_xor_si128(rotated, _mm_loadu_si128(k + lane)));
    }
    // Runs 0, 64, 128, 192 and back to 0, so the keys stay in step with the data.
    phase = (phase + kKeyStride) % kKeyPeriod;
  }
  return done;
}

// The same method in two 32-byte lanes. Only this function is compiled for AVX2, so it may run
// only where HasAvx2 is true.
__attribute__((target("avx2"))) std::size_t DescrambleAvx2(std::uint8_t* data, std::size_t size,
                                                           unsigned rotation,
                                                           const KeyTable& keys) {
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(rotation));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(8 - rotation));
  const __m256i keepLeft = _mm256_set1_epi8(static_cast<char>((0xFF << rotation) & 0xFF));
  const __m256i keepRight = _mm256_set1_epi8(static_cast<char>(0xFF >> (8 - rotation)));

  std::size_t done = 0;
  std::size_t phase = 0;
  for (; done + kKeyStride <= size; done += kKeyStride) {
    __m256i* p = reinterpret_cast<__m256i*>(data + done);
    const __m256i* k = reinterpret_cast<const __m256i*>(keys.data() + phase);
    for (int lane = 0; lane < 2; ++lane) {
      const __m256i x = _mm256_loadu_si256(p + lane);
      const __m256i rotated =
          _mm256_or_si256(_mm256_and_si256(_mm256_sll_epi16(x, left), keepLeft),
                          _mm256_and_si256(_mm256_srl_epi16(x, right), keepRight));
      _mm256_storeu_si256(p + lane, _mm256_xor_si256(rotated, _mm256_loadu_si256(k + lane)));
    }
    phase = (phase + kKeyStride) % kKeyPeriod;
  }
  return done;
}

// SSE2 belongs to the x86-64 baseline, so there is nothing to ask the processor.
bool HasSse2() {
  return true;
}
bool HasAvx2() {
  return __builtin_cpu_supports("avx2");
}

#else

bool HasSse2() {
  return false;
}
bool HasAvx2() {
  return false;
}
// These names keep the switch in DescrambleBlockWith compiling on other processors, where either
// choice runs the byte loop.
constexpr auto DescrambleSse2 = DescrambleBytes;
constexpr auto DescrambleAvx2 = DescrambleBytes;

#endif

}  // namespace

bool DescrambleKernelAvailable(DescrambleKernel kernel) {
  switch (kernel) {
    case DescrambleKernel::kBytes:
      return true;
    case DescrambleKernel::kSse2:
      return HasSse2();
    case DescrambleKernel::kAvx2:
      return HasAvx2();
  }
  return false;
}

std::size_t DescrambleBlockWith(DescrambleKernel kernel, std::uint8_t* data, std::size_t size,
                                unsigned rotation, const KeyTable& keys) {
  // Keeps 8 - rotation between 1 and 8, as the kernels' masks and shifts need.
  rotation &= 7;
  switch (kernel) {
    case DescrambleKernel::kSse2:
      return DescrambleSse2(data, size, rotation, keys);
    case DescrambleKernel::kAvx2:
      return DescrambleAvx2(data, size, rotation, keys);
    case DescrambleKernel::kBytes:
      break;
  }
  return DescrambleBytes(data, size, rotation, keys);
}

std::size_t DescrambleBlock(std::uint8_t* data, std::size_t size, unsigned rotation,
                            const KeyTable& keys) {
  // A function-local static, so the processor is queried on the first call only.
  static const DescrambleKernel fastest =
      DescrambleKernelAvailable(DescrambleKernel::kAvx2)   ? DescrambleKernel::kAvx2
      : DescrambleKernelAvailable(DescrambleKernel::kSse2) ? DescrambleKernel::kSse2
                                                           : DescrambleKernel::kBytes;
  return DescrambleBlockWith(fastest, data, size, rotation, keys);
}

}  // namespace norvane::package
