// The descramble-and-CRC pass over the package's working copy: every byte but
// the last four is descrambled in place and fed to the standard CRC-32; the
// last four, the trailer, are descrambled with the continued key stream and
// compared with the CRC. `progress` is called at byte 0 and at every
// hundredth part of the package (each multiple of size / 100) with the
// percentage done, after that byte has been checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "package/scramble_constants.h"

namespace norvane::package {

// The package check reports about a hundred times whatever the size; below
// this size its step would be 0.
inline constexpr std::size_t kMinimumPackageSize = 100;

using CheckProgress = std::function<void(unsigned percent)>;

// True when the trailer matches. `size` must be at least kMinimumPackageSize.
bool DescrambleAndCheck(std::uint8_t* data, std::size_t size, const CheckProgress& progress,
                        const ScrambleConstants& constants = kBuildScrambleConstants);

}  // namespace norvane::package
