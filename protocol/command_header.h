// The 128-byte command header that the loader takes as block 1, laid out like
// an image header: identification text, version, tag, the two address fields
// and the command word. Every byte not filled is a space.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/block_frame.h"

namespace norvane::protocol {

using CommandHeader = std::array<std::uint8_t, kHeaderBlockSize>;

inline constexpr std::string_view kCommandVersion = "Version 00.01";
inline constexpr std::string_view kCommandComplete = "Complete";  // the version inquiry
inline constexpr std::string_view kCommandReset = "RST";

// `tag` is cut to its first 4 characters; only the command word ("RST" when
// `reset` is set, else "Complete") is followed by a NUL byte.
CommandHeader BuildCommandHeader(std::string_view tag, bool reset);

}  // namespace norvane::protocol
