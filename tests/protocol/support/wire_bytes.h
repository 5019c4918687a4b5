// The single bytes of the wire, written out here rather than taken from
// protocol/, so that the tests hold the sender to values of their own.
#pragma once

#include <cstdint>

namespace norvane::testing::wire {

inline constexpr std::uint8_t ACK = 0x06, NAK = 0x15, CAN = 0x18, END = 0x04;

}  // namespace norvane::testing::wire
