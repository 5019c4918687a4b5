// The loader's wire format: its control bytes and the block frame in which
// data goes to it. The simulated handset speaks the same bytes with constants
// of its own, so that a mistake here shows as a refused block.
#pragma once

#include <array>
#include <cstdint>

namespace norvane::protocol {

inline constexpr std::uint8_t kStartByte = 0x01;  // also for 1024-byte blocks
inline constexpr std::uint8_t kEndByte = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kPadByte = 0x1B;

inline constexpr std::uint32_t kBlockDataSize = 1024;
inline constexpr std::uint32_t kBlockFrameSize = kBlockDataSize + 4;  // start, n, ~n, data, sum
inline constexpr std::uint32_t kHeaderBlockSize = 128;

using BlockFrame = std::array<std::uint8_t, kBlockFrameSize>;

// The frame of block `number` carrying the first `length` bytes of `payload`
// (at most 1024; more are cut), padded with kPadByte; the checksum adds the
// whole data field, padding included, modulo 256.
BlockFrame BuildBlockFrame(const std::uint8_t* payload, std::uint8_t number, std::uint32_t length);

}  // namespace norvane::protocol
