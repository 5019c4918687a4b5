// A CRC engine driven by its parameters (the Rocksoft model: width,
// polynomial, initial register, input and output reflection, final XOR), so
// that one engine serves every CRC of up to 32 bits and can be checked against
// the published check values. The package uses the standard CRC-32 of
// IEEE 802.3, the same as zlib's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace norvane::package {

struct Crc32Parameters {
  int width;                 // 1 to 32 bits
  std::uint32_t polynomial;  // normal form, without the top bit
  std::uint32_t initial;     // register before the first byte
  bool reflectIn;            // bytes enter least significant bit first
  bool reflectOut;           // register reflected before the final XOR
  std::uint32_t finalXor;

  friend bool operator==(const Crc32Parameters&, const Crc32Parameters&) = default;
};

inline constexpr Crc32Parameters kCrc32Ieee{32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF};

class Crc32 {
 public:
  explicit Crc32(const Crc32Parameters& parameters = kCrc32Ieee);

  void Update(std::uint8_t byte);
  // Same result as feeding the bytes one by one; for the standard CRC-32 it
  // folds with carry-less multiplication where the processor has it.
  void Update(const std::uint8_t* data, std::size_t size);

  // The CRC of all bytes fed since construction; the register is untouched.
  std::uint32_t GetResult() const;

 private:
  int width;
  std::uint32_t polynomial;
  bool reflectIn;
  bool reflectOut;
  std::uint32_t finalXor;
  // Reflected engines keep the register reflected, in the low `width` bits;
  // the others keep it in the top `width` bits, so that a byte always enters
  // at the same end whatever the width.
  std::uint32_t crc;
  bool standard;
  std::array<std::uint32_t, 256> table;
};

}  // namespace norvane::package
