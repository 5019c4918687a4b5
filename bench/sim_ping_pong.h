// The bound of the version-up figure, like for like: the pty ping-pong of
// bench/ping_pong.h with the version-up's own far end, hv82tl-sim (the same
// loader model, in a process of its own, on its pty pairs, --timing fast).
// The handset is first brought into its loader as a version-up brings it
// (the reset header, "reboot loader", the version check, through the
// controller); then a bare sender opens the loader's port as the serial
// layer opens a tty, waits for its NAK, and sends `blocks` frames of one
// image, one by one: it writes a frame, pauses `pauseMs` by the process's
// clock as the serial layer does after every write, and waits in poll for
// the answer (a NAK has the frame sent again, as the transfer does). No read
// thread, no link, no protocol object: what is left is the far end's own
// time and the ptys'.
#pragma once

#include <cstdint>
#include <string>

namespace norvane::bench {

// Seconds for the `blocks` round trips; negative (with the reason) when the
// handset did not come into its loader or did not answer a frame with ACK.
// Needs a machine prefix (NORVANE_PREFIX) of its own; the handset's files go
// into `folder`.
double SimPingPongSeconds(const std::string& simProgram, const std::string& folder,
                          std::uint32_t blocks, std::uint32_t pauseMs, std::string* error);

}  // namespace norvane::bench
