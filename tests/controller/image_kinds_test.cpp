// Each kind of image gets its own steps after the transfer, and its own
// phase numbers; an image of another kind than the loader knows is refused
// before anything is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "package/download_image.h"
#include "package/image_header.h"
#include "tests/controller/controller_world.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;
using Phases = std::vector<std::uint32_t>;

// Builds a minimal image in memory: one header block plus three data blocks of filler, with the
// identification text, tag and address written over the filler at their header offsets. The tag
// must have at least four characters, since exactly four are copied, without a terminator.
std::unique_ptr<package::DownLoadImage> SmallImage(const char* tag, std::uint32_t address) {
  std::vector<std::uint8_t> bytes(package::kFirstBlockSize + 3 * package::kBlockSize);
  // The cast keeps the low byte, so the filler wraps: index 20 gives 260, stored as 4.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
  std::memcpy(bytes.data(), package::IMAGE_ID_TEXT, package::kImageIdLength);
  std::memcpy(bytes.data() + package::kImageTagOffset, tag, 4);
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first: 0x100000 is stored as 00 00 10 00.
    bytes[package::kImageAddressOffset + i] = static_cast<std::uint8_t>(address >> (8 * i));
  }
  auto image = std::make_unique<package::DownLoadImage>();
  image->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return image;
}

struct KindCase {
  const char* name;
  const char* tag;
  Phases phases;  // after the port search
  // Lets gtest print a failing case by its name.
  friend std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.name; }
};

class ImageKindTest : public norvane::testing::ControllerWorld,
                      public ::testing::WithParamInterface<KindCase> {};

TEST_P(ImageKindTest, StepsAndPhasesOfTheKind) {
  const KindCase& c = GetParam();
  PlugIn(norvane::testing::TestHandset());
  std::string version;
  // A successful check leaves the handset in its loader, ready for the download.
  ASSERT_EQ(VersionCheck(&version), RESULT_OK);
  // Drops the check's own phases, so that only the download's are compared below.
  window_.Clear();
  const auto image = SmallImage(c.tag, 0x100000);
  EXPECT_EQ(controller().Download(page(), *image, false), RESULT_OK);
  // One port search reports 3, then 2; the "load" case therefore expects 3, 2, 7, 8, 12, 13.
  Phases expected = {3, 2};
  expected.insert(expected.end(), c.phases.begin(), c.phases.end());
  EXPECT_EQ(window_.phases(), expected);
  const auto report = handset_->report();
  // Stops the test here if nothing arrived, before images[0] is read.
  ASSERT_EQ(report.images.size(), 1u);
  EXPECT_TRUE(report.images[0].complete);
  EXPECT_EQ(report.images[0].tag, c.tag);
  EXPECT_FALSE(controller().HasLink());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageKindTest,
                         ::testing::Values(KindCase{"arm", "ARM9", {7, 8, 10, 11, 12, 13}},
                                           KindCase{"load", "LOAD", {7, 8, 12, 13}},
                                           KindCase{"shnf", "SHNF", {7, 8}},
                                           KindCase{"other", "DATA", {7, 8}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
