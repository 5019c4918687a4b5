// The command line on the modem port: locked until the access command, then
// each command answered with its text and the prompt.
#include <gtest/gtest.h>

#include "model_harness.h"
#include "sim/model/command_line.h"

namespace norvane::sim::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CommandLineTest : public testing::Test {
 protected:
  explicit CommandLineTest(HandsetOptions options = {}) : h(std::move(options)) {
    h.Open(PortKind::kModem);
  }
  std::string Command(const std::string& line) {
    h.WriteModem(line);
    return h.TakeModem();
  }
  ModelHarness h;
};

TEST_F(CommandLineTest, ALockedHandsetAnswersNothing) {
  std::string wrong = ModelHarness::AccessCommand();
  wrong[2] = wrong[2] == 'x' ? 'y' : 'x';
  EXPECT_EQ(Command(wrong), "");
  for (const char* line : {"reboot loader\r\n", "sum\r\n", "downloadfinalize\r\n", "help\r\n"}) {
    EXPECT_EQ(Command(line), "") << line;
  }
  EXPECT_FALSE(h.model.unlocked());
  h.Run(10000);
  EXPECT_FALSE(h.model.InLoader());
  EXPECT_TRUE(h.model.announced(PortKind::kModem)) << "no reboot while locked";
}

TEST_F(CommandLineTest, TheAccessCommandGetsNoAnswerAndUnlocks) {
  EXPECT_EQ(Command(ModelHarness::AccessCommand()), "");
  EXPECT_TRUE(h.model.unlocked());
}

TEST_F(CommandLineTest, AnswersEachCommandWithItsTextAndPrompt) {
  Command(ModelHarness::AccessCommand());
  const std::string unknown = Command("format flash\r\n");
  EXPECT_TRUE(Has(unknown, "ERROR")) << unknown;
  EXPECT_EQ(unknown.substr(unknown.size() - 3), "\r\n>");
  EXPECT_TRUE(Has(Command("sum\n"), "ERROR")) << "a line must end in CR LF";
  EXPECT_TRUE(Has(Command(ModelHarness::ShipmentCommand()), "written\r\n>"));
  EXPECT_TRUE(Has(Command("downloadfinalize\r\n"), "\r\n>"));
  EXPECT_EQ(h.model.report().outcome, Outcome::kFinalized);
}

TEST_F(CommandLineTest, TheSumAnswerEndsInSumBAndThePrompt) {
  Command(ModelHarness::AccessCommand());
  const Sums sums = ComputeSums(h.model.flash());
  const std::string answer = Command("sum\r\n");
  EXPECT_TRUE(Has(answer, "SH SUM = 0x" + FormatSum(sums.a) + "\r\n")) << answer;
  const std::string tail = "SUM: 0x00000000 : 0x00300000 = 0x" + FormatSum(sums.b) + "\r\n>";
  ASSERT_GE(answer.size(), tail.size());
  EXPECT_EQ(answer.substr(answer.size() - tail.size()), tail);
}

TEST_F(CommandLineTest, RebootLoaderAnswersThenTheDriverReannouncesThePorts) {
  Command(ModelHarness::AccessCommand());
  EXPECT_TRUE(Has(Command("reboot loader\r\n"), "\r\n>"));
  const Timing& t = h.model.options().timing;
  h.Run(t.rebootDelayMs);
  EXPECT_FALSE(h.model.announced(PortKind::kModem));
  EXPECT_FALSE(h.model.announced(PortKind::kData));
  h.Run(t.restartMs);
  EXPECT_TRUE(h.model.announced(PortKind::kModem));
  EXPECT_TRUE(h.model.announced(PortKind::kData));
  EXPECT_TRUE(h.model.InLoader());
  h.Open(PortKind::kModem);
  EXPECT_EQ(Command("sum\r\n"), "") << "locked again after the reboot";
}

TEST(CommandMaskTest, KeepsBothCodesOutOfTheReport) {
  ModelHarness h;
  h.Open(PortKind::kModem);
  h.WriteModem(ModelHarness::AccessCommand());
  h.WriteModem(ModelHarness::ShipmentCommand());
  std::string wrong = "AT" + std::string(14, 'Q') + "\r\n";
  h.WriteModem(wrong);
  const auto& commands = h.model.report().commands;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0], "AT" + std::string(14, '*') + "\r\n");
  EXPECT_EQ(commands[1], "****shipment kelv noclear\r\n");
  EXPECT_EQ(commands[2], "AT" + std::string(14, '*') + "\r\n");
  EXPECT_EQ(MaskCommand("sum\r\n"), "sum\r\n");
}

}  // namespace
}  // namespace norvane::sim::test
