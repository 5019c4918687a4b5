// What crosses the wire between the host and the handset's loader: control
// bytes, the block frame and the 128-byte header layout. The handset keeps its
// own copy of these few constants so that it checks the host against the
// protocol, not against the host's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvane::sim {

inline constexpr std::uint8_t kSoh = 0x01;  // start of every block frame
inline constexpr std::uint8_t kStx = 0x02;  // a 1K start byte this loader does not take
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kPadByte = 0x1B;

inline constexpr std::size_t kDataField = 1024;
inline constexpr std::size_t kFrameSize = 3 + kDataField + 1;  // start, n, 255-n, data, sum
inline constexpr std::size_t kHeaderSize = 128;

// Header layout (image headers and command headers alike).
inline constexpr std::string_view kIdText =
    "Personal Station HV82TL For Personal Handy Phone System.";
inline constexpr std::size_t kVersionFieldOffset = 64;
inline constexpr std::string_view kHeaderVersionField = "Version 00.01";
inline constexpr std::size_t kTagOffset = 92;
inline constexpr std::size_t kStartAddressTagOffset = 96;  // "SADR"
inline constexpr std::size_t kAddressOffset = 100;
inline constexpr std::size_t kEndAddressTagOffset = 104;  // "EADR"
inline constexpr std::size_t kSizeOffset = 108;
inline constexpr std::size_t kCommandWordOffset = 112;

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace norvane::sim
