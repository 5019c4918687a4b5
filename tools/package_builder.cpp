/*
 * Generates test images and packs them for the handset, with output that depends only on the
 * arguments. MakeImage turns a layout into one image, BuildContainer joins two images behind their
 * size words and seals them with a checksum, and BuildPackage scrambles that result. ExpectedSums
 * takes the same unscrambled images along a separate path, through a simulated flash, to get the
 * sums to compare with. Nothing is shared between calls.
 */
#include "tools/package_builder.h"

#include <cstring>

#include "package/crc32.h"
#include "package/download_file.h"
#include "package/download_image.h"
#include "package/image_header.h"
#include "package/package_scrambler.h"
#include "platform/res/byte_order.h"

namespace norvane::tools {
namespace {

// splitmix64: fast, and the same bytes on every machine.
class Content {
 public:
  explicit Content(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Bytes are taken from each word lowest first by shifting, so the host's byte order has no effect.
// A last partial word is cut short: 3,377,708 bytes use 422,213 whole words and 4 bytes of one
// more.
void Fill(std::uint8_t* out, std::size_t size, std::uint64_t seed) {
  Content content(seed);
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t word = content.Next();
    for (std::size_t j = 0; j < 8 && i + j < size; ++j, word >>= 8) {
      out[i + j] = static_cast<std::uint8_t>(word);
    }
  }
}

}  // namespace

PackageLayout DefaultLayout() {
  PackageLayout layout;
  // This image ends below 0xFC0000, so MakeImage would refuse it with a version text.
  layout.first = ImageLayout{3377820, "ARM1", 0x00000000, "", 1};
  layout.second = ImageLayout{16646272, "SHNF", 0x02000000,
                              "HV82TL Version 2 Revision 15 Release 3 $Change: 4711 $", 2};
  return layout;
}

Bytes MakeImage(const ImageLayout& layout, std::string* error) {
  const auto fail = [error](std::string why) {
    // A built image holds at least its header, so an empty result can only mean failure; `error`
    // may be null.
    if (error != nullptr) *error = std::move(why);
    return Bytes();
  };
  if (layout.tag.size() != 4) return fail("a tag is four letters, not '" + layout.tag + "'");
  if (layout.size < package::kImageHeaderSize) {
    return fail("an image of " + std::to_string(layout.size) + " bytes cannot hold its " +
                std::to_string(package::kImageHeaderSize) + "-byte header");
  }
  if (layout.size > kMaxImageSize) {
    return fail("an image of " + std::to_string(layout.size) + " bytes is too large (at most " +
                std::to_string(kMaxImageSize) + ")");
  }
  if (layout.versionText.size() > package::kVersionTextLength) {
    return fail("the version text has " + std::to_string(layout.versionText.size()) +
                " bytes, more than " + std::to_string(package::kVersionTextLength));
  }
  // With the text at 0xFC0000 and 128 bytes long, the image needs at least 16,515,200 bytes. The
  // sum is made in 64 bits so that it cannot wrap.
  const std::uint64_t versionEnd =
      std::uint64_t{package::kVersionTextOffset} + package::kVersionTextLength;
  if (!layout.versionText.empty() && layout.size < versionEnd) {
    return fail("an image of " + std::to_string(layout.size) +
                " bytes is too short for the version text (at least " + std::to_string(versionEnd) +
                ")");
  }

  Bytes image(layout.size);
  // Must run before the version text is written, which lies inside this range. Header bytes that
  // no field sets stay zero from the vector.
  Fill(image.data() + package::kImageHeaderSize, image.size() - package::kImageHeaderSize,
       layout.contentSeed);
  std::memcpy(image.data(), package::IMAGE_ID_TEXT, package::kImageIdLength);
  std::memcpy(image.data() + package::kImageTagOffset, layout.tag.data(), 4);
  platform::WriteLe32(image.data() + package::kImageAddressOffset, layout.address);
  platform::WriteLe32(image.data() + package::kImageSizeOffset, layout.size);
  if (!layout.versionText.empty()) {
    std::uint8_t* text = image.data() + package::kVersionTextOffset;
    // Clears the generated content first, so a shorter text is followed by zeros; one of full
    // length has no terminator.
    std::memset(text, 0, package::kVersionTextLength);
    std::memcpy(text, layout.versionText.data(), layout.versionText.size());
  }
  return image;
}

Bytes BuildContainer(const Bytes& first, const Bytes& second) {
  // Sizes go at offsets 0 and 4, and bytes 8 to 15 stay zero.
  Bytes out(16 + first.size() + second.size() + 4, 0);
  platform::WriteLe32(out.data(), static_cast<std::uint32_t>(first.size()));
  platform::WriteLe32(out.data() + 4, static_cast<std::uint32_t>(second.size()));
  if (!first.empty()) std::memcpy(out.data() + 16, first.data(), first.size());
  if (!second.empty()) std::memcpy(out.data() + 16 + first.size(), second.data(), second.size());
  package::Crc32 crc;
  // Runs after the copies, since it covers the size words and both images, all but the trailer
  // itself.
  crc.Update(out.data(), out.size() - 4);
  platform::WriteLe32(out.data() + out.size() - 4, crc.GetResult());
  return out;
}

Bytes BuildPackage(const Bytes& first, const Bytes& second,
                   const package::ScrambleConstants& constants) {
  // The trailer is scrambled too, so it matches only the unscrambled bytes.
  Bytes out = BuildContainer(first, second);
  package::PackageScrambler(constants).Scramble(out.data(), out.size());
  return out;
}

sim::Sums ExpectedSums(const Bytes& first, const Bytes& second) {
  sim::Flash flash;
  for (const Bytes* image : {&first, &second}) {
    if (image->empty()) continue;
    package::DownLoadImage padded;
    padded.SetData(image->data(), static_cast<std::uint32_t>(image->size()));
    // The flash receives the padded length, not the image's own size, so padding counts in the
    // sums.
    if (padded.GetData() != nullptr) sim::StoreImage(flash, padded.GetData(), padded.GetLength());
  }
  return sim::ComputeSums(flash);
}

}  // namespace norvane::tools
