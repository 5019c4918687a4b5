// A package file made the way the build makes one: the container of two
// images with its CRC-32 trailer, scrambled with the build's constants.
#pragma once

#include <cstdint>
#include <vector>

#include "norvane/settings.h"
#include "sim/package_reference.h"
#include "wire_builders.h"

namespace norvane::sim::test {

inline Bytes Scramble(Bytes plain) {
  std::uint8_t key = settings::kScrambleSeed;
  unsigned rotation = settings::kScrambleRotationFirst;
  for (std::uint8_t& b : plain) {
    const std::uint8_t x = b ^ key;  // undo "rotate left, then XOR"
    b = rotation == 0 ? x : static_cast<std::uint8_t>(x >> rotation | x << (8 - rotation));
    key =
        static_cast<std::uint8_t>(key * settings::kScrambleMultiplier + settings::kScrambleAddend);
    rotation = settings::kScrambleRotationNext;
  }
  return plain;
}

inline Bytes MakePackage(const Bytes& first, const Bytes& second) {
  Bytes plain(16, 0);
  PutLe32(plain, 0, static_cast<std::uint32_t>(first.size()));
  PutLe32(plain, 4, static_cast<std::uint32_t>(second.size()));
  plain.insert(plain.end(), first.begin(), first.end());
  plain.insert(plain.end(), second.begin(), second.end());
  const std::uint32_t crc = Crc32(plain.data(), plain.size());
  plain.resize(plain.size() + 4);
  PutLe32(plain, plain.size() - 4, crc);
  return Scramble(std::move(plain));
}

}  // namespace norvane::sim::test
