/*
 * Checks images before packing and the package after it; each function returns a text for the
 * user, or nothing when there is no objection. PackageProblem goes through the same steps as a
 * reader of the package would: unscramble, compare the trailer, then read the two lengths. Sizes
 * are tested before any content is read.
 */
#include "tools/mkpackage_checks.h"

#include <cstring>

#include "package/download_file.h"
#include "package/image_header.h"
#include "package/package_check.h"
#include "platform/res/byte_order.h"

namespace norvane::tools {

std::optional<std::string> ImageProblem(const std::string& name, const Bytes& image) {
  if (image.empty()) return name + " is empty";
  if (image.size() < package::kImageHeaderSize) {
    return name + " has " + std::to_string(image.size()) + " bytes, too few for its " +
           std::to_string(package::kImageHeaderSize) + "-byte header";
  }
  if (std::memcmp(image.data(), package::IMAGE_ID_TEXT, package::kImageIdLength) != 0) {
    return name + " has no valid header: it does not begin with \"" +
           std::string(package::IMAGE_ID_TEXT) + "\"";
  }
  return std::nullopt;
}

std::optional<std::string> PackageProblem(const Bytes& built) {
  if (built.size() < package::kMinimumPackageSize) {
    return "the package would have " + std::to_string(built.size()) + " bytes, fewer than the " +
           std::to_string(package::kMinimumPackageSize) + " the wizard needs";
  }
  // The check unscrambles in place, so it gets a copy; the scrambled bytes are the ones to be
  // written.
  Bytes plain = built;
  if (!package::DescrambleAndCheck(plain.data(), plain.size(), [](unsigned) {})) {
    return "the package does not pass its own check (its trailer does not match)";
  }
  // Held in 64 bits, since two lengths of 0x80000000 would add up to 0 in 32.
  const std::uint64_t first = platform::ReadLe32(plain.data());
  const std::uint64_t second = platform::ReadLe32(plain.data() + 4);
  if (first == 0) return "the package holds no first image";
  // 16 bytes precede the images and the 4-byte trailer follows them: lengths 100 and 50 need at
  // least 170 bytes.
  if (16 + first + second > plain.size() - 4) {
    return "the package's image lengths do not fit in it";
  }
  return std::nullopt;
}

std::optional<std::string> VersionTextWarning(const Bytes& second) {
  const std::uint64_t needed =
      std::uint64_t{package::kVersionTextOffset} + package::kVersionTextLength;
  // Empty means that there is no second image, which needs no warning.
  if (second.empty() || second.size() >= needed) return std::nullopt;
  return "the second image has " + std::to_string(second.size()) +
         " bytes, too short to hold a version text (" + std::to_string(needed) +
         " bytes are needed): the wizard will show its version as 0-0";
}

}  // namespace norvane::tools
