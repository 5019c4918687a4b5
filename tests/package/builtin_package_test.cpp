// The package that the build embeds: valid, and the sums the build set for it
// are those of its images once transferred.
#include <gtest/gtest.h>

#include "norvane/package_sums.h"
#include "package/download_file.h"
#include "platform/clock/virtual_clock.h"
#include "res/program_resources.h"
#include "sim/flash.h"

namespace {

TEST(BuiltinPackageTest, IsValidAndMatchesTheBuildsSums) {
  using namespace norvane;
  platform::ScopedClock clock(std::make_shared<platform::VirtualClock>());
  platform::ScopedResourceModule resources(&res::ProgramResources());
  package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID);
  ASSERT_TRUE(file.IsValid());

  sim::Flash flash;
  for (const auto& image : {file.CreateFirstImage(), file.CreateSecondImage()}) {
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetKind(), package::IMAGE_KIND_UNKNOWN);
    sim::StoreImage(flash, image->GetData(), image->GetLength());
  }
  const sim::Sums sums = sim::ComputeSums(flash);
  EXPECT_EQ(sim::FormatSum(sums.a), settings::kSumA);
  EXPECT_EQ(sim::FormatSum(sums.b), settings::kSumB);
}

}  // namespace
