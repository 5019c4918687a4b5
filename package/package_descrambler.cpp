/*
 * Reverses the scrambling while carrying key and rotation from call to call, so a package may be
 * passed in pieces of any size, in order. Blocks go byte by byte until the state suits a repeating
 * key table, then through DescrambleBlock.
 */
#include "package/package_descrambler.h"

#include "package/descramble_kernel.h"

namespace norvane::package {

PackageDescrambler::PackageDescrambler(const ScrambleConstants& c)
    : rotation(c.rotationFirst & 7), key(c.seed), constants(c) {
  // Masked here because the block method compares rotation with rotationNext; an unmasked value
  // would never become equal.
  constants.rotationFirst &= 7;
  constants.rotationNext &= 7;
}

std::uint8_t PackageDescrambler::Descramble(std::uint8_t scrambled) {
  const std::uint8_t plain = RotateLeft(scrambled, rotation) ^ key;
  key = NextKey(key, constants);
  rotation = constants.rotationNext;
  return plain;
}

bool PackageDescrambler::KeyStreamPeriodic() const {
  return (constants.multiplier & 1) != 0 || NextKey(key, constants) == key;
}

void PackageDescrambler::Descramble(std::uint8_t* data, std::size_t size) {
  // The first byte of a package has a rotation of its own.
  while (size > 0 && (rotation != constants.rotationNext || !KeyStreamPeriodic())) {
    *data = Descramble(*data);
    ++data;
    --size;
  }
  if (size < kKeyTableSize) {
    for (std::size_t i = 0; i < size; ++i) data[i] = Descramble(data[i]);
    return;
  }
  KeyTable keys;
  std::uint8_t k = key;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = k;
    k = NextKey(k, constants);
  }
  const std::size_t done = DescrambleBlock(data, size, rotation, keys);
  // The key after the last step: 320 bytes done continue with keys[64]. The rotation no longer
  // changes here.
  key = keys[done % kKeyPeriod];
  for (std::size_t i = done; i < size; ++i) data[i] = Descramble(data[i]);
}

}  // namespace norvane::package
