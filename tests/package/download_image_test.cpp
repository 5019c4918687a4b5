// Padding, the size word, identification and tags of the image records.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <cstring>
#include <memory>
#include <vector>

#include "package/download_image.h"
#include "package/image_header.h"
#include "platform/res/byte_order.h"

namespace {

using namespace norvane::package;
using norvane::common::RESULT_OK;

// The tests feed hand-made image bytes to DownLoadImage and check the record it makes of them.
// Image() builds the input: filler bytes, with a header of identification, tag, address and size
// word written over them when the size has room for a full one. Each test passes such bytes to
// SetData and then reads length, kind, address or data back from the record. Kind and address
// depend on a complete header with an intact identification, while padding depends on the size
// alone.
std::vector<std::uint8_t> Image(std::size_t size, const char* tag = "SHNF",
                                std::uint32_t address = 0x12345678, std::uint32_t sizeWord = 0) {
  // The filler is not zero, so zero bytes added as padding can be told from image content.
  std::vector<std::uint8_t> image(size, 0xA5);
  if (size >= kImageHeaderSize) {
    std::memcpy(image.data(), IMAGE_ID_TEXT, kImageIdLength);
    // Copies exactly four bytes, so a tag may contain a NUL, and a tag passed in must have four
    // bytes to read.
    std::memcpy(image.data() + kImageTagOffset, tag, 4);
    norvane::platform::WriteLe32(image.data() + kImageAddressOffset, address);
    norvane::platform::WriteLe32(image.data() + kImageSizeOffset, sizeWord);
  }
  return image;
}

struct PaddingCase {
  std::uint32_t size;
  std::uint32_t padded;
  friend std::ostream& operator<<(std::ostream& os, const PaddingCase& c) { return os << c.size; }
};

// Sizes up to 128 stay as they are; larger ones grow to 128 plus whole blocks of 1024. So 129
// becomes 1152, and 3377820 becomes 128 + 3299 × 1024 = 3378304.
class Padding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, ToWholeBlocksAndTheSizeWordFollows) {
  const PaddingCase& c = GetParam();
  for (bool identified : {true, false}) {
    // The size word starts at 1000, unrelated to the real size, to show that the growth is added
    // to it: 129 bytes grow by 1023 and the word becomes 2023, not 1152.
    std::vector<std::uint8_t> bytes = Image(c.size, "SHNF", 0, 1000);
    // Spoils the identification in the second round; padding and size word must come out the same.
    if (!identified && c.size > 0) bytes[0] = 'p';
    const std::vector<std::uint8_t> original = bytes;
    DownLoadImage image;
    image.SetData(bytes.data(), c.size);
    ASSERT_EQ(image.GetLength(), c.padded);
    EXPECT_EQ(image.GetResult(), RESULT_OK);
    EXPECT_EQ(bytes, original) << "the caller's bytes are not changed";
    const std::uint8_t* data = image.GetData();
    ASSERT_NE(data, nullptr);
    for (std::uint32_t i = c.size; i < c.padded; ++i) ASSERT_EQ(data[i], 0) << "byte " << i;
    // A shorter image has no complete header, so its size word is not looked at.
    if (c.size >= kImageHeaderSize) {
      EXPECT_EQ(norvane::platform::ReadLe32(data + kImageSizeOffset), 1000 + (c.padded - c.size));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Padding,
                         ::testing::Values(PaddingCase{100, 100}, PaddingCase{112, 112},
                                           PaddingCase{128, 128}, PaddingCase{129, 1152},
                                           PaddingCase{1152, 1152}, PaddingCase{1153, 2176},
                                           PaddingCase{3377820, 3378304}));

struct TagCase {
  const char* tag;
  std::int32_t kind;
  bool otherNotShnf;
  friend std::ostream& operator<<(std::ostream& os, const TagCase& c) {
    // Takes four characters regardless of NULs, then prints up to the first one, so the tag with a
    // NUL shows as "ARM".
    return os << std::string(c.tag, 4).c_str();
  }
};

class Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tags, DecideTheKind) {
  const TagCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = Image(2048, c.tag, 0x02000000);
  DownLoadImage image;
  image.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  EXPECT_EQ(image.GetKind(), c.kind);
  EXPECT_EQ(image.IsArmKind(), c.kind == IMAGE_KIND_ARM);
  EXPECT_EQ(image.IsOtherKind(), c.kind == IMAGE_KIND_OTHER);
  EXPECT_EQ(image.IsLoadKind(), c.kind == IMAGE_KIND_LOAD);
  EXPECT_EQ(image.IsOtherKindNotShnf(), c.otherNotShnf);
  // The address is taken from the header whatever the tag says.
  EXPECT_EQ(image.GetAddressBase(), 0x02000000u);
}

// ARM is decided by the first three characters, so any fourth will do, while LOAD needs all four:
// LOAX is of the other kind. Case counts, so "shnf" is not SHNF.
INSTANTIATE_TEST_SUITE_P(Header, Tags,
                         ::testing::Values(TagCase{"LOAD", IMAGE_KIND_LOAD, false},
                                           TagCase{"SHNF", IMAGE_KIND_OTHER, false},
                                           TagCase{"ARM1", IMAGE_KIND_ARM, false},
                                           TagCase{"ARMx", IMAGE_KIND_ARM, false},
                                           TagCase{"ARM\0", IMAGE_KIND_ARM, false},
                                           TagCase{"XYZW", IMAGE_KIND_OTHER, true},
                                           TagCase{"LOAX", IMAGE_KIND_OTHER, true},
                                           TagCase{"load", IMAGE_KIND_OTHER, true},
                                           TagCase{"shnf", IMAGE_KIND_OTHER, true},
                                           TagCase{"arm1", IMAGE_KIND_OTHER, true},
                                           TagCase{"AR M", IMAGE_KIND_OTHER, true}));

TEST(DownLoadImageTest, AnyWrongByteOfTheIdentificationMakesItUnknown) {
  for (std::size_t at = 0; at < kImageIdLength; ++at) {
    std::vector<std::uint8_t> bytes = Image(1152, "LOAD", 0x1000);
    // XOR with a nonzero value changes the byte whatever it was, so each round has exactly one
    // mismatch.
    bytes[at] ^= 0x20;  // a case change, say
    DownLoadImage image;
    image.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_EQ(image.GetKind(), IMAGE_KIND_UNKNOWN) << "byte " << at;
    // The header does hold 0x1000, but without the identification its address is not used.
    EXPECT_EQ(image.GetAddressBase(), 0u);
    EXPECT_FALSE(image.IsOtherKindNotShnf());
  }
}

TEST(DownLoadImageTest, OnlyTheFiftySixCharactersAreCompared) {
  std::vector<std::uint8_t> bytes = Image(1152, "LOAD");
  bytes[kImageIdLength] = 'X';  // where a NUL might have been
  DownLoadImage image;
  image.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  EXPECT_TRUE(image.IsLoadKind());
}

// Images too short for their header are copied exactly and never read beyond
// (each sits in a buffer of its own size).
TEST(DownLoadImageTest, ShortImagesStayUnknown) {
  for (std::uint32_t size : {0u, 1u, 55u, 56u, 92u, 96u, 100u, 104u, 108u, 111u}) {
    // The source is a complete LOAD header, so from 56 bytes on the whole identification is
    // present and only the missing rest of the header keeps the kind unknown.
    std::vector<std::uint8_t> full = Image(kImageHeaderSize, "LOAD");
    // For size 0 this is still a valid, non-null pointer with nothing to read behind it.
    auto bytes = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(bytes.get(), full.data(), size);
    DownLoadImage image;
    image.SetData(bytes.get(), size);
    EXPECT_EQ(image.GetLength(), size);
    EXPECT_EQ(image.GetKind(), IMAGE_KIND_UNKNOWN) << size;
    EXPECT_EQ(image.GetAddressBase(), 0u);
    if (size > 0) {
      EXPECT_EQ(std::memcmp(image.GetData(), bytes.get(), size), 0);
    }
  }
}

TEST(DownLoadImageTest, SetDataReplacesAndReleaseDataEmpties) {
  const std::vector<std::uint8_t> load = Image(1152, "LOAD", 7);
  // Two different tags and addresses, so that anything left over from the earlier image would
  // show.
  const std::vector<std::uint8_t> odd = Image(200, "XYZW", 9);
  DownLoadImage image;
  image.SetData(load.data(), 1152);
  // Passes only half of the 200 bytes, which cuts the header off before its end.
  image.SetData(odd.data(), 100);  // too short now: nothing of the first remains
  EXPECT_EQ(image.GetKind(), IMAGE_KIND_UNKNOWN);
  EXPECT_EQ(image.GetAddressBase(), 0u);
  image.SetData(odd.data(), 200);
  EXPECT_TRUE(image.IsOtherKindNotShnf());
  EXPECT_EQ(image.GetAddressBase(), 9u);
  image.ReleaseData();
  EXPECT_EQ(image.GetData(), nullptr);
  EXPECT_EQ(image.GetLength(), 0u);
}

}  // namespace
