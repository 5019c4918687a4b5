// Builds packages as the program expects them: images with their header, the
// container with its CRC-32 trailer, the scrambling, and the two sums that the
// handset will report once the images have been transferred. mkpackage uses
// it; so do tests that need packages of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/scramble_constants.h"
#include "sim/flash.h"

namespace norvane::tools {

using Bytes = std::vector<std::uint8_t>;

// The largest image we pack: the handset's whole flash.
inline constexpr std::uint64_t kMaxImageSize = sim::kFlashSize;

struct ImageLayout {
  std::uint32_t size = 0;         // bytes, the 112-byte header included
  std::string tag;                // four ASCII letters at offset 92
  std::uint32_t address = 0;      // the address word at offset 100
  std::string versionText;        // placed at 0xFC0000 when not empty; 128 bytes at most
  std::uint64_t contentSeed = 1;  // the pseudo-random bytes after the header
};

struct PackageLayout {
  ImageLayout first;
  std::optional<ImageLayout> second;
};

// The built-in package of a developer build: an ARM image of about 3.4 MB at
// address 0 (so that sum B covers it) and an SHNF image of about 16.6 MB with
// the version text, at an address that the transfer's gap skip never meets;
// 20,024,112 bytes in all.
PackageLayout DefaultLayout();

// An image after `layout`: the identification text, tag, address and size
// words, deterministic content, and the version text. Empty with `error` set
// when the layout cannot be built.
Bytes MakeImage(const ImageLayout& layout, std::string* error);

// The container of the two images (no second one when `second` is empty)
// ending in its CRC-32 trailer, not scrambled.
Bytes BuildContainer(const Bytes& first, const Bytes& second);

// The container scrambled with `constants`: the package as the program
// embeds it.
Bytes BuildPackage(const Bytes& first, const Bytes& second,
                   const package::ScrambleConstants& constants = package::kBuildScrambleConstants);

// The sums of the flash after both images have been padded and transferred.
sim::Sums ExpectedSums(const Bytes& first, const Bytes& second);

}  // namespace norvane::tools
