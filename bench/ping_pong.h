// The reference of the transfer figures: the fastest a block-by-block
// exchange can go over a pty pair on this machine. A sender writes a frame of
// 1028 bytes on the slave and waits in poll for one byte back; a responder
// thread on the master reads the whole frame and answers with that byte.
// Nothing else happens in between.
#pragma once

#include <cstdint>

namespace norvane::bench {

inline constexpr std::uint32_t kFrameBytes = 1028;

// Seconds for `blocks` round trips; a negative value when no pty pair could
// be made.
double PingPongSeconds(std::uint32_t blocks);

}  // namespace norvane::bench
