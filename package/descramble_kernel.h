// The inner loop of the block descrambler: every byte rotated by the same
// count and XORed with a key stream that repeats every 256 keys. Kernels for
// 16-byte (SSE2) and 32-byte (AVX2, checked at run time) vectors, and plain
// bytes elsewhere, all giving the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace norvane::package {

inline constexpr std::size_t kKeyPeriod = 256;
inline constexpr std::size_t kKeyStride = 64;  // bytes per step of a kernel
inline constexpr std::size_t kKeyTableSize = kKeyPeriod + kKeyStride;

// keys[i] is the key of the i-th byte from here, for i < kKeyTableSize; a step
// reads kKeyStride keys from any phase without wrapping.
using KeyTable = std::array<std::uint8_t, kKeyTableSize>;

enum class DescrambleKernel { kBytes, kSse2, kAvx2 };

bool DescrambleKernelAvailable(DescrambleKernel kernel);

// Descrambles whole steps of `data` in place with the fastest kernel this
// processor has (or the one named), and returns how many bytes it did (a
// multiple of kKeyStride); the caller does the rest byte by byte.
std::size_t DescrambleBlock(std::uint8_t* data, std::size_t size, unsigned rotation,
                            const KeyTable& keys);
std::size_t DescrambleBlockWith(DescrambleKernel kernel, std::uint8_t* data, std::size_t size,
                                unsigned rotation, const KeyTable& keys);

}  // namespace norvane::package
