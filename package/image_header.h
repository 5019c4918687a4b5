// The 112-byte header at the start of every download image.
#pragma once

#include <cstddef>

namespace norvane::package {

// 56 characters, no terminating NUL in the image.
inline constexpr char IMAGE_ID_TEXT[] = "Personal Station HV82TL For Personal Handy Phone System.";
inline constexpr std::size_t kImageIdLength = sizeof IMAGE_ID_TEXT - 1;

inline constexpr std::size_t kImageTagOffset = 92;       // four ASCII letters
inline constexpr std::size_t kImageAddressOffset = 100;  // address word
inline constexpr std::size_t kImageSizeOffset = 108;     // size word
inline constexpr std::size_t kImageHeaderSize = 112;

// The transfer sends an image as one 128-byte block and then 1024-byte blocks.
inline constexpr std::size_t kFirstBlockSize = 128;
inline constexpr std::size_t kBlockSize = 1024;

// Zero bytes that make an image of `length` bytes divide into whole blocks.
inline std::size_t ImagePadding(std::size_t length) {
  if (length <= kFirstBlockSize) return 0;
  const std::size_t r = (length - kFirstBlockSize) % kBlockSize;
  return r == 0 ? 0 : kBlockSize - r;
}

}  // namespace norvane::package
