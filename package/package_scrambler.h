// The inverse of PackageDescrambler, for the package builder and for tests
// that make packages of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/scramble_constants.h"

namespace norvane::package {

class PackageScrambler {
 public:
  explicit PackageScrambler(const ScrambleConstants& constants = kBuildScrambleConstants);

  std::uint8_t Scramble(std::uint8_t plain);
  void Scramble(std::uint8_t* data, std::size_t size);

 private:
  std::uint8_t rotation;
  std::uint8_t key;
  ScrambleConstants constants;
};

}  // namespace norvane::package
