/*
 * Rebuilds from a scrambled package what a handset should hold after a clean transfer: padded
 * images, the bytes that cross the wire, version text and flash sums. LoadPackageReference reads
 * the file and hands its bytes to ReadPackageReference, which descrambles them, checks CRC and
 * lengths, and then builds the images in package order. The images are stored into one shared
 * Flash, so the sums are taken only after the last of them.
 */
#include "sim/package_reference.h"

#include <array>
#include <fstream>
#include <iterator>

#include "norvane/settings.h"
#include "sim/wire.h"

namespace norvane::sim {

namespace {

constexpr std::size_t kContainerHeader = 16;
constexpr std::size_t kVersionTextOffset = 0xFC0000;
constexpr std::size_t kVersionTextLength = 128;

// The byte is widened to int for the shifts and the cast drops what passes bit 7: 0x81 rotated by
// 1 gives 0x102 | 0x01, cut to 0x03.
std::uint8_t RotateLeft(std::uint8_t byte, unsigned count) {
  count &= 7;
  return count == 0 ? byte : static_cast<std::uint8_t>(byte << count | byte >> (8 - count));
}

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

ReferenceImage MakeImage(const std::uint8_t* image, std::size_t length, Flash& flash) {
  ReferenceImage out;
  out.padded = PadImage(image, length);
  const auto& padded = out.padded;
  if (padded.size() < kHeaderSize) {
    out.transferred = padded;
    return out;
  }
  out.transferred.assign(padded.begin(), padded.begin() + kHeaderSize);
  LoaderCursor cursor(padded.data());
  // Store also moves the cursor on, past the gap where there is one, so the block's address is
  // taken before it and the copied blocks leave the gap out.
  while (cursor.offset() + kDataField <= padded.size()) {
    const std::uint8_t* block = padded.data() + cursor.offset();
    out.transferred.insert(out.transferred.end(), block, block + kDataField);
    cursor.Store(flash, block);
  }
  return out;
}

}  // namespace

void DescramblePackage(std::vector<std::uint8_t>& bytes) {
  std::uint8_t key = settings::kScrambleSeed;
  unsigned rotation = settings::kScrambleRotationFirst;
  // The key depends on the position alone, not on the data, so the bytes have to be taken in order
  // from the very first, which has a rotation of its own.
  for (std::uint8_t& byte : bytes) {
    byte = RotateLeft(byte, rotation) ^ key;
    key =
        static_cast<std::uint8_t>(key * settings::kScrambleMultiplier + settings::kScrambleAddend);
    rotation = settings::kScrambleRotationNext;
  }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  const auto& table = CrcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  // Empty input gives 0, as the two inversions cancel.
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> PadImage(const std::uint8_t* image, std::size_t length) {
  std::vector<std::uint8_t> padded(image, image + length);
  if (length <= kHeaderSize) return padded;
  const std::size_t rest = (length - kHeaderSize) % kDataField;
  // A whole number of data fields needs no padding; a rest of 1 takes kDataField - 1 zeros. The
  // size word below grows by the same count so that it covers them.
  const std::size_t padding = rest == 0 ? 0 : kDataField - rest;
  padded.resize(length + padding, 0);
  if (length >= kSizeOffset + 4) {
    WriteLe32(padded.data() + kSizeOffset,
              ReadLe32(padded.data() + kSizeOffset) + static_cast<std::uint32_t>(padding));
  }
  return padded;
}

std::optional<PackageReference> ReadPackageReference(std::vector<std::uint8_t> bytes,
                                                     std::string* error) {
  const std::size_t n = bytes.size();
  if (n < kContainerHeader + 4) {
    *error = "the package is too short (" + std::to_string(n) + " bytes)";
    return std::nullopt;
  }
  DescramblePackage(bytes);
  if (Crc32(bytes.data(), n - 4) != ReadLe32(bytes.data() + n - 4)) {
    *error = "the package's CRC-32 does not match its trailer (scrambled with other constants?)";
    return std::nullopt;
  }
  const std::uint64_t l1 = ReadLe32(bytes.data());
  const std::uint64_t l2 = ReadLe32(bytes.data() + 4);
  // The lengths are held in 64 bits so that their sum cannot wrap: two words of 0xFFFFFFFF add up
  // to 0x1FFFFFFFE and are refused.
  if (l1 == 0 || kContainerHeader + l1 + l2 > n - 4) {
    *error = "the package's image lengths do not fit the package";
    return std::nullopt;
  }
  PackageReference reference;
  Flash flash;
  const std::uint8_t* first = bytes.data() + kContainerHeader;
  reference.images.push_back(MakeImage(first, l1, flash));
  if (l2 != 0) {
    const std::uint8_t* second = first + l1;
    reference.images.push_back(MakeImage(second, l2, flash));
    // The text ends at byte 16,515,200 of the second image; a shorter image leaves versionText
    // empty.
    if (l2 >= kVersionTextOffset + kVersionTextLength) {
      reference.versionText.assign(reinterpret_cast<const char*>(second + kVersionTextOffset),
                                   kVersionTextLength);
      for (char& c : reference.versionText) {
        if (c == '\0') c = ' ';
      }
    }
  }
  reference.sums = ComputeSums(flash);
  return reference;
}

std::optional<PackageReference> LoadPackageReference(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the package file " + path;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read the package file " + path;
    return std::nullopt;
  }
  return ReadPackageReference(std::move(bytes), error);
}

}  // namespace norvane::sim
