/*
 * Makes a private, zero-padded copy of an image and classifies it by the identification text and
 * tag in its header. SetData clears the old state first, so neither a failure nor a short image
 * shows values from an earlier one.
 */
#include "package/download_image.h"

#include <cstring>
#include <new>

#include "package/image_header.h"
#include "platform/mem/huge_pages.h"
#include "platform/res/byte_order.h"

namespace norvane::package {

void DownLoadImage::SetData(const std::uint8_t* bytes, std::uint32_t size) {
  ReleaseData();
  kind = IMAGE_KIND_UNKNOWN;
  notShnf = false;
  addressBase = 0;
  result = common::RESULT_OK;

  // For example, 1200 bytes get 976 more, making 2176 = 128 + 2 * 1024.
  const std::size_t padding = ImagePadding(size);
  const std::uint64_t padded = std::uint64_t{size} + padding;
  if (padded > UINT32_MAX) {  // the length word could not hold it
    result = common::RESULT_OUT_OF_MEMORY;
    return;
  }
  data.reset(new (std::nothrow) std::uint8_t[padded]);
  if (!data) {
    result = common::RESULT_OUT_OF_MEMORY;
    return;
  }
  platform::AdviseHugePages(data.get(), padded);
  // With size 0 the source pointer is not touched.
  if (size > 0) std::memcpy(data.get(), bytes, size);
  std::memset(data.get() + size, 0, padding);
  length = static_cast<std::uint32_t>(padded);

  // Images of 128 bytes or less get no padding, so only those with a whole
  // header ever have a size word to adjust.
  if (size < kImageHeaderSize) return;
  std::uint8_t* header = data.get();
  // Changes the copy only, and comes before the identification test, so an unidentified image has
  // its size word raised too.
  platform::WriteLe32(header + kImageSizeOffset, platform::ReadLe32(header + kImageSizeOffset) +
                                                     static_cast<std::uint32_t>(padding));

  if (std::memcmp(header, IMAGE_ID_TEXT, kImageIdLength) != 0) return;
  const std::uint8_t* tag = header + kImageTagOffset;
  if (std::memcmp(tag, "LOAD", 4) == 0) {
    kind = IMAGE_KIND_LOAD;
  } else if (std::memcmp(tag, "ARM", 3) == 0) {
    kind = IMAGE_KIND_ARM;
  } else {
    kind = IMAGE_KIND_OTHER;
  }
  addressBase = platform::ReadLe32(header + kImageAddressOffset);
  notShnf = std::memcmp(tag, "SHNF", 4) != 0;
}

// Kind, address and result keep their values.
void DownLoadImage::ReleaseData() {
  data.reset();
  length = 0;
}

}  // namespace norvane::package
