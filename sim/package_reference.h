// The built-in package as the handset should receive it, for comparing what
// arrived with what was meant to arrive. The handset's own reading of the
// package container: descrambled with the build's constants, checked against
// its CRC-32 trailer, split into its images, each padded and walked as the
// transfer sends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/flash.h"

namespace norvane::sim {

struct ReferenceImage {
  std::vector<std::uint8_t> padded;       // zero-padded, size word adjusted
  std::vector<std::uint8_t> transferred;  // what crosses the wire: the gap left out
};

struct PackageReference {
  std::vector<ReferenceImage> images;  // one or two
  std::string versionText;             // 128 characters, or empty without a second image
  Sums sums;                           // of the flash after a clean transfer of every image
};

// Descrambles the whole package in place (trailer included).
void DescramblePackage(std::vector<std::uint8_t>& bytes);

// Standard CRC-32 (IEEE 802.3, as zlib's).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// Pads an image as the host does before sending it.
std::vector<std::uint8_t> PadImage(const std::uint8_t* image, std::size_t length);

// Reads a scrambled package. On failure returns nothing and says why in `error`.
std::optional<PackageReference> ReadPackageReference(std::vector<std::uint8_t> scrambled,
                                                     std::string* error);

// Reads the package file at `path`.
std::optional<PackageReference> LoadPackageReference(const std::string& path, std::string* error);

}  // namespace norvane::sim
