// SHA-256 (FIPS 180-4), for the report's fingerprint of each received image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace norvane::sim {

class Sha256 {
 public:
  Sha256();
  void Update(const std::uint8_t* data, std::size_t size);
  std::array<std::uint8_t, 32> Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

// Lower-case hexadecimal digest of `size` bytes.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace norvane::sim
