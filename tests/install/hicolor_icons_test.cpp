// The icon theme's icons come from the program's own icon resource: the
// images read back from their resource form must be the images drawn, the
// enlargements whole squares of their pixels, and the PNG files what a
// decoder reads back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkassets/icon_image.h"
#include "tools/mkassets/icon_resource.h"
#include "tools/mkassets/png_writer.h"
#include "tools/mkassets/wizard_icon.h"

namespace {

using namespace norvane::tools;

// Draws the program's icon at 16 and 32 pixels, passes it through the resource and PNG encoders
// and compares what comes back with the drawing. The resource tests go from DrawWizardIcon to
// DecodeIconImage and ParseIconDirectory, while the PNG test takes a decoded image and walks the
// chunks by hand, leaving the checksums and the unpacking to zlib. U32Be serves that walk: the
// first byte is the highest, so 0, 0, 0, 16 reads as 16. It checks no bounds, so its caller must
// know that four bytes stand at the offset.
std::uint32_t U32Be(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

TEST(HicolorIconsTest, IconImagesReadBackAsTheyWereDrawn) {
  for (const int size : {16, 32}) {
    const PaletteIcon icon = DrawWizardIcon(size);
    const auto image = DecodeIconImage(EncodeIconImage(icon));
    ASSERT_TRUE(image) << size;
    ASSERT_EQ(image->width, size);
    ASSERT_EQ(image->height, size);
    // Counted so that the alpha 0 case is known to have been tried: a wholly opaque icon would
    // pass the pixel checks below.
    int transparent = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const Rgb colour = icon.palette[icon.colours.At(x, y)];
        // Four bytes a pixel, row after row: at size 16 the pixel x = 2, y = 1 starts at (16 + 2)
        // * 4 = 72.
        const std::uint8_t* p = &image->rgba[static_cast<std::size_t>((y * size + x) * 4)];
        const bool opaque = icon.opaque.At(x, y) != 0;
        transparent += opaque ? 0 : 1;
        ASSERT_EQ(p[3], opaque ? 255 : 0) << size << " at " << x << "," << y;
        // A transparent pixel is held to its alpha alone; its colour may be anything.
        if (opaque) {
          ASSERT_EQ((Rgb{p[0], p[1], p[2]}), colour) << size << " at " << x << "," << y;
        }
      }
    EXPECT_GT(transparent, 0) << "the icon has a transparent background";
  }
}

TEST(HicolorIconsTest, TheDirectoryNamesEachImageBySizeAndId) {
  const PaletteIcon big = DrawWizardIcon(32), small = DrawWizardIcon(16);
  const auto directory =
      ParseIconDirectory(EncodeIconDirectory({{&big, 158, 3000}, {&small, 159, 900}}));
  ASSERT_TRUE(directory);
  ASSERT_EQ(directory->size(), 2u);
  EXPECT_EQ((*directory)[0].size, 32);
  EXPECT_EQ((*directory)[0].resourceId, 158);
  EXPECT_EQ((*directory)[1].size, 16);
  EXPECT_EQ((*directory)[1].resourceId, 159);
}

TEST(HicolorIconsTest, BrokenResourcesAreRefused) {
  // Each damaged copy below differs from this image in one place, so a refusal can be put down to
  // that place.
  const std::vector<std::uint8_t> good = EncodeIconImage(DrawWizardIcon(16));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  std::vector<Case> cases = {
      {"nothing", {}},
      {"cut short in the mask", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
  };
  // Changes a fresh copy each time, so the damage of one case does not carry over into the next.
  auto withByte = [&](std::size_t at, std::uint8_t value) {
    auto data = good;
    data[at] = value;
    return data;
  };
  cases.push_back({"four bits a pixel", withByte(14, 4)});
  cases.push_back({"compressed", withByte(16, 1)});
  // An icon's header gives the height of picture and mask together, 32 for this icon; a 16 here
  // leaves no room for the mask.
  cases.push_back({"a height that is not twice the width", withByte(8, 16)});
  for (const Case& c : cases) EXPECT_FALSE(DecodeIconImage(c.data)) << c.what;

  const std::vector<std::uint8_t> notADirectory = {0, 0, 2, 0, 1, 0};  // type 2: a cursor
  EXPECT_FALSE(ParseIconDirectory(notADirectory));
  // The header announces one entry, but only two bytes of it follow.
  const std::vector<std::uint8_t> cutShort = {0, 0, 1, 0, 1, 0, 16, 16};
  EXPECT_FALSE(ParseIconDirectory(cutShort));
}

TEST(HicolorIconsTest, EnlargementRepeatsEachPixelAsASquare) {
  const RgbaImage image{2, 1, {1, 2, 3, 255, 4, 5, 6, 0}};
  const RgbaImage big = ScaleUp(image, 3);
  ASSERT_EQ(big.width, 6);
  ASSERT_EQ(big.height, 3);
  // x / 3 takes columns 0 to 2 to the first pixel and 3 to 5 to the second; y plays no part
  // because the source has a single row.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(big.rgba[static_cast<std::size_t>((y * 6 + x) * 4 + c)],
                  image.rgba[static_cast<std::size_t>((x / 3) * 4 + c)]);
}

TEST(HicolorIconsTest, PngHoldsTheImageInValidChunks) {
  const RgbaImage image = *DecodeIconImage(EncodeIconImage(DrawWizardIcon(16)));
  const std::vector<std::uint8_t> png = EncodePng(image);
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), signature.size());
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

  std::vector<std::string> types;
  std::vector<std::uint8_t> compressed;
  // A chunk is a length, a type, the data and a CRC, 12 bytes besides the data. The condition
  // makes the length and type readable; the first assertion then covers data and CRC.
  for (std::size_t at = signature.size(); at + 12 <= png.size();) {
    const std::uint32_t length = U32Be(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The CRC covers the type and the data but not the length field, hence the start at 4 and the
    // 4 added to the length.
    const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(4 + length));
    EXPECT_EQ(U32Be(png, at + 8 + length), crc) << type;
    if (type == "IHDR") {
      EXPECT_EQ(U32Be(png, at + 8), 16u);
      EXPECT_EQ(U32Be(png, at + 12), 16u);
      EXPECT_EQ(png[at + 16], 8) << "bits a channel";
      EXPECT_EQ(png[at + 17], 6) << "RGBA";
    }
    if (type == "IDAT")
      compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    types.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // Each row is a filter byte and 16 pixels of 4 bytes: 65 bytes, 1040 for the 16 rows.
  std::vector<std::uint8_t> rows(16 * (1 + 16 * 4));
  // Goes in as the room available and comes out as the bytes unpacked, so the comparison below
  // catches an image that is too short.
  uLongf size = static_cast<uLongf>(rows.size());
  ASSERT_EQ(
      uncompress(rows.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())),
      Z_OK);
  ASSERT_EQ(size, rows.size());
  for (int y = 0; y < 16; ++y) {
    const auto row = rows.begin() + y * (1 + 16 * 4);
    // Filter 0 stores the bytes as they are, which is what lets the row be compared with the image
    // directly.
    EXPECT_EQ(row[0], 0) << "filter of row " << y;
    EXPECT_TRUE(std::equal(row + 1, row + 1 + 16 * 4, image.rgba.begin() + y * 16 * 4))
        << "row " << y;
  }
}

}  // namespace
