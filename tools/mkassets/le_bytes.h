// Little-endian fields for the resource formats the tool writes.
#pragma once

#include <cstdint>
#include <vector>

namespace norvane::tools {

inline void PutU8(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU8(out, v);
  PutU8(out, v >> 8);
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v);
  PutU16(out, v >> 16);
}

}  // namespace norvane::tools
