// Searching a text in code page 932 (Shift_JIS) character by character, so that
// a match never starts on the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace norvane::package {

// The first bytes of the double-byte characters of code page 932.
inline bool IsLeadByte932(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Byte position of the first occurrence of `literal` in `text` that starts on
// a character, or nothing. A lead byte at the very end stands alone.
std::optional<std::size_t> FindText932(std::string_view text, std::string_view literal);

}  // namespace norvane::package
