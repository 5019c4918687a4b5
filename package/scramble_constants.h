// The constants of the package's scrambling: the key starts at the seed and
// advances as key * multiplier + addend (mod 256); the first byte is rotated
// by one count, every later byte by the other. The build's set comes from the
// build settings; tests may use others.
#pragma once

#include <cstdint>

#include "norvane/settings.h"

namespace norvane::package {

struct ScrambleConstants {
  std::uint8_t seed;
  std::uint8_t multiplier;
  std::uint8_t addend;
  std::uint8_t rotationFirst;  // 0 to 7
  std::uint8_t rotationNext;   // 0 to 7
};

inline constexpr ScrambleConstants kBuildScrambleConstants{
    settings::kScrambleSeed, settings::kScrambleMultiplier, settings::kScrambleAddend,
    settings::kScrambleRotationFirst, settings::kScrambleRotationNext};

inline std::uint8_t NextKey(std::uint8_t key, const ScrambleConstants& c) {
  return static_cast<std::uint8_t>(key * c.multiplier + c.addend);
}

inline std::uint8_t RotateLeft(std::uint8_t b, unsigned count) {
  count &= 7;
  return count == 0 ? b : static_cast<std::uint8_t>((b << count) | (b >> (8 - count)));
}

}  // namespace norvane::package
