// Keeps the build's two codes (the access code and the shipment code) out of
// the trace log: in the copy of a chunk that a log line is made from, every
// byte of an occurrence of either code becomes '*'.
//
// One mask follows one direction of the line as a stream, so a code split
// over two chunks is masked too: the tail of a chunk that begins a code (two
// characters or more) is masked in its line, and the head of the next chunk
// that completes it in the next line. At most a code's first character shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace norvane::link {

class SecretMask {
 public:
  // The codes, each at least two characters long.
  explicit SecretMask(std::vector<std::string_view> codes);
  // The mask for the build's access code and shipment code.
  static SecretMask ForBuildCodes();

  // Masks `shown`, a copy of the first `shownSize` bytes of `chunk`, and
  // remembers the chunk's end for the next call.
  void Apply(const std::uint8_t* chunk, std::size_t size, std::uint8_t* shown,
             std::size_t shownSize);
  // Forgets the earlier chunks (a new line).
  void Reset() { carry_.clear(); }

 private:
  std::vector<std::string_view> codes_;
  std::size_t longest_ = 0;
  std::vector<std::uint8_t> carry_;  // the last bytes of the stream, < longest_
  std::vector<std::uint8_t> window_;
};

}  // namespace norvane::link
