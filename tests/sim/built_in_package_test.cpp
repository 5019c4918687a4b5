// The package the build embeds, transferred into the model as the host
// transfers it: the handset's "sum" answer carries the sums the package
// builder printed for it, and every image arrives as the package holds it.
#include <gtest/gtest.h>

#include "model_harness.h"
#include "norvane/package_sums.h"
#include "sim/package_reference.h"
#include "sim/wire.h"

namespace norvane::sim::test {
namespace {

TEST(BuiltInPackageTest, TheHandsetReportsTheSumsTheBuilderPrinted) {
  std::string error;
  auto package = LoadPackageReference(NORVANE_PACKAGE_FILE, &error);
  ASSERT_TRUE(package) << error;
  EXPECT_EQ(FormatSum(package->sums.a), settings::kSumA);
  EXPECT_EQ(FormatSum(package->sums.b), settings::kSumB);

  ModelHarness h;
  h.EnterLoader();
  const Timing& t = h.model.options().timing;
  for (const ReferenceImage& image : package->images) {
    const std::string tag(image.padded.begin() + 92, image.padded.begin() + 96);
    const std::uint32_t address = tag == "LOAD" ? 0 : ReadLe32(image.padded.data() + 100);
    h.SendImage(image.padded, true, address);
    h.Run(2 * 101 * t.progressIntervalMs + 3 * t.phaseDelayMs + t.nakIntervalMs);
    h.TakeData();
  }
  const HandsetReport& report = h.model.report();
  ASSERT_EQ(report.images.size(), package->images.size());
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    EXPECT_TRUE(report.images[i].bytes == package->images[i].transferred) << i;
  }
  h.WriteModem(ModelHarness::AccessCommand());
  const std::string answer = h.Command("sum\r\n");
  EXPECT_NE(answer.find(std::string("SH SUM = 0x") + settings::kSumA + "\r\n"), std::string::npos)
      << answer;
  EXPECT_NE(
      answer.find(std::string("SUM: 0x00000000 : 0x00300000 = 0x") + settings::kSumB + "\r\n>"),
      std::string::npos)
      << answer;
}

}  // namespace
}  // namespace norvane::sim::test
