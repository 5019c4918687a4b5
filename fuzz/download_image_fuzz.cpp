// DownLoadImage::SetData on arbitrary image bytes, held in a buffer of exactly
// their size. The record must be a padded copy (the header's size word grown
// by the padding, nothing else changed), leave the caller's bytes alone, and
// claim a kind only for an image that starts with the identification text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "package/download_image.h"
#include "package/image_header.h"
#include "platform/res/byte_order.h"

namespace {

using namespace norvane::package;

void CheckRecord(const DownLoadImage& image, const std::uint8_t* bytes, std::size_t size) {
  const std::size_t padding = ImagePadding(size);
  FUZZ_CHECK(image.GetResult() == norvane::common::RESULT_OK);
  FUZZ_CHECK(image.GetLength() == size + padding);
  if (size > kFirstBlockSize) FUZZ_CHECK((image.GetLength() - kFirstBlockSize) % kBlockSize == 0);
  FUZZ_CHECK(size == 0 || image.GetData() != nullptr);

  const std::uint8_t* copy = image.GetData();
  for (std::size_t i = 0; i < size; ++i) {
    const bool sizeWord =
        size >= kImageHeaderSize && i >= kImageSizeOffset && i < kImageSizeOffset + 4;
    if (!sizeWord) FUZZ_CHECK(copy[i] == bytes[i]);
  }
  for (std::size_t i = size; i < size + padding; ++i) FUZZ_CHECK(copy[i] == 0);
  if (size >= kImageHeaderSize) {
    FUZZ_CHECK(norvane::platform::ReadLe32(copy + kImageSizeOffset) ==
               static_cast<std::uint32_t>(norvane::platform::ReadLe32(bytes + kImageSizeOffset) +
                                          padding));
  }

  const bool identified =
      size >= kImageHeaderSize && std::memcmp(bytes, IMAGE_ID_TEXT, kImageIdLength) == 0;
  const int kinds = image.IsArmKind() + image.IsOtherKind() + image.IsLoadKind();
  if (!identified) {
    FUZZ_CHECK(image.GetKind() == IMAGE_KIND_UNKNOWN && kinds == 0);
    FUZZ_CHECK(image.GetAddressBase() == 0 && !image.IsOtherKindNotShnf());
    return;
  }
  FUZZ_CHECK(kinds == 1);
  const std::uint8_t* tag = bytes + kImageTagOffset;
  FUZZ_CHECK(image.IsLoadKind() == (std::memcmp(tag, "LOAD", 4) == 0));
  FUZZ_CHECK(image.IsArmKind() == (!image.IsLoadKind() && std::memcmp(tag, "ARM", 3) == 0));
  FUZZ_CHECK(image.IsOtherKindNotShnf() ==
             (image.IsOtherKind() && std::memcmp(tag, "SHNF", 4) != 0));
  FUZZ_CHECK(image.GetAddressBase() == norvane::platform::ReadLe32(bytes + kImageAddressOffset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<std::uint8_t[]>(size);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  const std::vector<std::uint8_t> before(data, data + size);

  DownLoadImage image;
  image.SetData(bytes.get(), static_cast<std::uint32_t>(size));
  FUZZ_CHECK(std::equal(before.begin(), before.end(), bytes.get()));
  CheckRecord(image, bytes.get(), size);

  // A record filled again holds nothing of its first image.
  const std::size_t shorter = size / 3;
  image.SetData(bytes.get() + size - shorter, static_cast<std::uint32_t>(shorter));
  CheckRecord(image, bytes.get() + size - shorter, shorter);

  image.ReleaseData();
  FUZZ_CHECK(image.GetData() == nullptr && image.GetLength() == 0);
  return 0;
}
