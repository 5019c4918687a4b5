// Undoes the scrambling of the package, one byte or one block at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/scramble_constants.h"

namespace norvane::package {

class PackageDescrambler {
 public:
  explicit PackageDescrambler(const ScrambleConstants& constants = kBuildScrambleConstants);

  // One scrambled byte in, one plain byte out; the state moves on.
  std::uint8_t Descramble(std::uint8_t scrambled);

  // Descrambles a block in place: the same bytes and the same state afterwards
  // as Descramble on each byte in turn, many bytes per step.
  void Descramble(std::uint8_t* data, std::size_t size);

 private:
  // Whether the key stream from here on repeats every 256 keys: at once for an
  // odd multiplier (the key update is then a permutation whose cycles divide
  // 256); for an even one only once the key has reached its fixed point, at
  // most eight keys on.
  bool KeyStreamPeriodic() const;

  std::uint8_t rotation;  // of the next byte
  std::uint8_t key;       // XORed into the next byte
  ScrambleConstants constants;
};

}  // namespace norvane::package
