/*
 * Scrambles bytes with the same key sequence as PackageDescrambler, XORing before it rotates
 * right, the reverse of the descrambler's order.
 */
#include "package/package_scrambler.h"

namespace norvane::package {

PackageScrambler::PackageScrambler(const ScrambleConstants& c)
    : rotation(c.rotationFirst & 7), key(c.seed), constants(c) {}

std::uint8_t PackageScrambler::Scramble(std::uint8_t plain) {
  // Rotating right by n is rotating left by 8 - n.
  const std::uint8_t scrambled = RotateLeft(static_cast<std::uint8_t>(plain ^ key), 8 - rotation);
  // The key advances independently of the data, which keeps both directions in step.
  key = NextKey(key, constants);
  rotation = constants.rotationNext & 7;
  return scrambled;
}

void PackageScrambler::Scramble(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = Scramble(data[i]);
}

}  // namespace norvane::package
