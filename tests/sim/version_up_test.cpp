// A whole version check and version-up against the model, in the host's order
// and with the host's pauses: what the handset must do for the wizard to
// succeed, and what it has seen at the end.
#include <gtest/gtest.h>

#include "model_harness.h"
#include "test_package.h"

namespace norvane::sim::test {
namespace {

class VersionUpTest : public testing::Test {
 protected:
  // Runs until the data port has sent a NAK (the host's exchanges all begin
  // by emptying their receive queue and waiting for one).
  void AwaitNak() {
    h.TakeData();
    for (int i = 0; i < 100; ++i) {
      h.Run(100);
      const Bytes got = h.TakeData();
      if (!got.empty() && got.back() == 0x15) return;
    }
    FAIL() << "no NAK";
  }
  std::string CommandAnswer(const std::string& line) {
    h.TakeModem();
    return h.Command(line);
  }

  ModelHarness h;
};

TEST_F(VersionUpTest, TheWholeVersionUpAsTheHostRunsIt) {
  const std::uint32_t armBase = 0x1000000 - 8 * 1024;
  Bytes second = MakeImage("SHNF", 0x100000, 12, 5);
  second.resize(second.size() - 100);
  std::string error;
  auto package =
      ReadPackageReference(MakePackage(MakeImage("ARM1", armBase, 20, 4), second), &error);
  ASSERT_TRUE(package) << error;

  // Version check: reset header, reboot into the loader, version.
  h.Open(PortKind::kData);
  h.Run(9000);
  AwaitNak();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  h.Run(6000);
  h.Close(PortKind::kData);
  h.Run(2400);
  h.Open(PortKind::kModem);
  h.Run(6000);
  h.WriteModem(ModelHarness::AccessCommand());
  h.Run(3000);
  EXPECT_NE(CommandAnswer("reboot loader\r\n").find("\r\n>"), std::string::npos);
  h.Run(6000);
  h.Close(PortKind::kModem);
  ASSERT_TRUE(h.model.announced(PortKind::kData));
  h.Open(PortKind::kData);
  h.Run(3000);
  AwaitNak();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
  EXPECT_NE(CleanAnswer(h.TakeData()).find(kDefaultVersionText), std::string::npos);
  h.Run(6000);
  h.Close(PortKind::kData);

  // Version-up: both images on one open link, then the reset header.
  h.Open(PortKind::kData);
  h.Run(3000);
  AwaitNak();
  h.SendImage(package->images[0].padded, true, armBase);
  const Timing& t = h.model.options().timing;
  h.Run(2 * 101 * t.progressIntervalMs + 2 * t.phaseDelayMs + 2 * t.progressIntervalMs);
  const Bytes phases = h.TakeData();
  ASSERT_GE(phases.size(), 204u);
  EXPECT_EQ(phases[100], 100);
  EXPECT_EQ(phases[201], 100);
  EXPECT_EQ(phases[202], 0x15);
  EXPECT_EQ(phases[203], 0x15);
  h.Run(3000);
  AwaitNak();
  h.SendImage(package->images[1].padded, true, 0x100000);
  h.Run(6000);
  AwaitNak();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  h.Run(6000);
  h.Close(PortKind::kData);
  EXPECT_FALSE(h.model.InLoader()) << "restarted into the new firmware";

  // Finalisation on the modem port.
  h.Run(2400);
  ASSERT_TRUE(h.model.announced(PortKind::kModem));
  h.Open(PortKind::kModem);
  h.Run(6000);
  h.WriteModem(ModelHarness::AccessCommand());
  h.Run(3000);
  const std::string sum = CommandAnswer("sum\r\n");
  EXPECT_NE(sum.find("SH SUM = 0x" + FormatSum(package->sums.a)), std::string::npos) << sum;
  EXPECT_NE(sum.find("0x" + FormatSum(package->sums.b) + "\r\n>"), std::string::npos) << sum;
  h.Run(3000);
  EXPECT_NE(CommandAnswer(ModelHarness::ShipmentCommand()).find("written\r\n>"), std::string::npos);
  h.Run(100);
  EXPECT_NE(CommandAnswer("downloadfinalize\r\n").find("\r\n>"), std::string::npos);

  const HandsetReport& report = h.model.report();
  EXPECT_EQ(report.outcome, Outcome::kFinalized);
  ASSERT_EQ(report.images.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(report.images[i].complete);
    EXPECT_EQ(report.images[i].bytes, package->images[i].transferred) << i;
  }
  EXPECT_EQ(report.naks, 0u);
  EXPECT_EQ(report.cans, 0u);
  EXPECT_EQ(report.duplicates, 0u);
}

}  // namespace
}  // namespace norvane::sim::test
