// The firmware that a simulated handset carries at power-up is in its flash,
// where a clean transfer of the same images would have put it, and in the
// sums that it reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/model/handset_model.h"
#include "tools/package_builder.h"

namespace {

using namespace norvane;

TEST(HandsetFirmware, IsInTheFlashAsAfterACleanTransfer) {
  std::string error;
  const auto image = std::make_shared<const std::vector<std::uint8_t>>(
      tools::MakeImage(tools::ImageLayout{128 + 3 * 1024, "LOAD", 0, "", 7}, &error));
  ASSERT_FALSE(image->empty()) << error;

  sim::HandsetOptions options;
  options.firmware = {image};
  const sim::HandsetModel carrying(options);
  const sim::HandsetModel erased(sim::HandsetOptions{});

  sim::Flash expected;
  sim::StoreImage(expected, image->data(), image->size());
  EXPECT_EQ(carrying.flash().Read(0, 3 * 1024), expected.Read(0, 3 * 1024));
  EXPECT_EQ(sim::ComputeSums(carrying.flash()).a, sim::ComputeSums(expected).a);
  EXPECT_NE(sim::ComputeSums(erased.flash()).a, sim::ComputeSums(expected).a);
}

}  // namespace
