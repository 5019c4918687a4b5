// The loader's own picture of a well-formed command header: it takes a
// "VER" or "SH" header only when all 128 bytes are exactly these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/wire.h"

namespace norvane::sim {

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

// Spaces everywhere, the identification text at 0, "Version 00.01" at 64, the
// tag (at most 4 characters) at 92, "SADR" 0 "EADR" 0 at 96-111, then the
// command word and one NUL at 112.
HeaderBytes CommandHeader(std::string_view tag, std::string_view word);

inline constexpr std::string_view kVersionTag = "VER";
inline constexpr std::string_view kVersionWord = "Complete";
inline constexpr std::string_view kResetTag = "SH";
inline constexpr std::string_view kResetWord = "RST";

}  // namespace norvane::sim
