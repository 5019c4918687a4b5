// The references of the transfer figures, over pty pairs: a sender writes a
// frame of 1028 bytes on the slave, pauses as the serial layer pauses after
// every write, and waits for one byte back; a responder thread on the master
// reads the whole frame and answers with that byte. Nothing else happens in
// between.
#pragma once

#include <cstdint>

namespace norvane::bench {

inline constexpr std::uint32_t kFrameBytes = 1028;
// The serial layer's pause after every write, in the process clock's
// milliseconds (10 µs of real time at a time scale of 1000).
inline constexpr std::uint32_t kWritePauseMs = 10;

// The fastest block-by-block exchange over a pty pair on this machine: the
// sender pauses `pauseMs` by the process's clock after each write (0: not at
// all) and waits for the answer in poll. Seconds for `blocks` round trips; a
// negative value when no pty pair could be made or an answer did not come.
// `senderCpuSeconds`, when given, gets the CPU time (user and system) that
// the sender's thread spent on them.
double PingPongSeconds(std::uint32_t blocks, std::uint32_t pauseMs = kWritePauseMs,
                       double* senderCpuSeconds = nullptr);

// The same exchange with the answer handed over by a reader thread, as the
// system's serial layer hands received bytes to the protocol: the reader
// waits in poll, reads and wakes the sender, which waits on a condition
// variable. Not a figure: it shows what that one hand-over costs here.
double RelayedPingPongSeconds(std::uint32_t blocks, std::uint32_t pauseMs = kWritePauseMs);

}  // namespace norvane::bench
