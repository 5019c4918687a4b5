// The command line on the modem port: locked until the access command, then
// each command answered with its text and the prompt.
#include <gtest/gtest.h>

#include "model_harness.h"
#include "sim/model/command_line.h"

namespace norvane::sim::test {
namespace {

// Each test starts with the modem port open and the handset still locked; a test that needs
// answers sends the access command first.
class CommandLineTest : public testing::Test {
 protected:
  explicit CommandLineTest(HandsetOptions options = {}) : h(std::move(options)) {
    h.Open(PortKind::kModem);
  }
  std::string Command(const std::string& line) { return h.Command(line); }
  ModelHarness h;
};

TEST_F(CommandLineTest, ALockedHandsetAnswersNothing) {
  std::string wrong = ModelHarness::AccessCommand();
  // Changes the first character after AT and keeps the length, so only the code is wrong. The
  // choice between x and y makes the new character differ whatever stood there.
  wrong[2] = wrong[2] == 'x' ? 'y' : 'x';
  EXPECT_EQ(Command(wrong), "");
  for (const char* line : {"reboot loader\r\n", "sum\r\n", "downloadfinalize\r\n", "help\r\n"}) {
    EXPECT_EQ(Command(line), "") << line;
  }
  EXPECT_FALSE(h.model.unlocked());
  // A reboot takes effect only after a delay, so one accepted by mistake would not show without
  // letting time pass.
  h.Run(10000);
  EXPECT_FALSE(h.model.InLoader());
  EXPECT_TRUE(h.model.announced(PortKind::kModem)) << "no reboot while locked";
}

// A wrong code is met with the same silence, so only the model's own state tells that this one
// worked.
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
  // Taken from the model's own flash, so the expected sums follow whatever it holds.
  const Sums sums = ComputeSums(h.model.flash());
  const std::string answer = Command("sum\r\n");
  EXPECT_TRUE(Has(answer, "SH SUM = 0x" + FormatSum(sums.a) + "\r\n")) << answer;
  const std::string tail = "SUM: 0x00000000 : 0x00300000 = 0x" + FormatSum(sums.b) + "\r\n>";
  // A shorter answer would make the subtraction below wrap around and substr throw.
  ASSERT_GE(answer.size(), tail.size());
  EXPECT_EQ(answer.substr(answer.size() - tail.size()), tail);
}

// Summing the flash, the shipment and finalising take the handset seconds.
struct SlowCommand {
  const char* line;  // empty: the shipment command
  // A pointer to the Timing field that governs this command. One test reads the delay through it
  // and another sets it to 0.
  std::uint32_t Timing::*delay;
  const char* answer;
};
const SlowCommand kSlowCommands[] = {
    {"sum\r\n", &Timing::sumDelayMs, "SUM: 0x00000000 : 0x00300000 = 0x"},
    {"", &Timing::shipmentDelayMs, "written\r\n>"},
    {"downloadfinalize\r\n", &Timing::finalizeDelayMs, "download finalized\r\n>"},
};

// Fills in the row whose line is empty, as the shipment command comes from the harness and not
// from a literal.
std::string LineOf(const SlowCommand& c) {
  return *c.line != '\0' ? c.line : ModelHarness::ShipmentCommand();
}

TEST(SlowCommandTest, TheAnswerComesWhenTheWorkIsDoneAndNotBefore) {
  for (const SlowCommand& c : kSlowCommands) {
    // The trace is printed when a check fails, so the line is masked to keep the codes out of the
    // test output.
    SCOPED_TRACE(MaskCommand(LineOf(c)));
    ModelHarness h;
    const std::uint32_t delay = h.model.options().timing.*c.delay;
    ASSERT_GE(delay, 1000u) << "a handset takes its time";
    ASSERT_LT(delay, 30000u) << "but answers within the host's response time";
    h.Open(PortKind::kModem);
    h.WriteModem(ModelHarness::AccessCommand());
    h.WriteModem(LineOf(c));
    // Stops one millisecond short: with a delay of 1000 the answer must be absent at 999 and
    // present at 1000.
    h.Run(delay - 1);
    EXPECT_EQ(h.TakeModem(), "");
    // The effect has to wait as well as the text: nothing may count as summed or finalized when
    // the command is merely received.
    EXPECT_FALSE(h.model.report().summed);
    EXPECT_NE(h.model.report().outcome, Outcome::kFinalized);
    h.Run(1);
    const std::string answer = h.TakeModem();
    EXPECT_TRUE(Has(answer, c.answer)) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 3), "\r\n>");
  }
}

TEST(SlowCommandTest, WithoutADelayTheAnswerComesAtOnce) {
  for (const SlowCommand& c : kSlowCommands) {
    SCOPED_TRACE(MaskCommand(LineOf(c)));
    HandsetOptions options;
    options.timing.*c.delay = 0;
    ModelHarness h(options);
    h.Open(PortKind::kModem);
    h.WriteModem(ModelHarness::AccessCommand());
    h.WriteModem(LineOf(c));
    // There is no Run after the write, so the answer must be there without the clock moving.
    EXPECT_TRUE(Has(h.TakeModem(), c.answer));
  }
}

TEST(SlowCommandTest, WhatIsTypedMeanwhileIsAnsweredAfterwardsInOrder) {
  ModelHarness h;
  const Timing& t = h.model.options().timing;
  h.Open(PortKind::kModem);
  h.WriteModem(ModelHarness::AccessCommand());
  h.WriteModem("sum\r\n");
  h.WriteModem("\r\n");
  // Three things now wait behind the running sum: the empty line, the finalize command and a sum
  // that still lacks its LF.
  h.WriteModem("downloadfinalize\r\nsum\r");  // half a line comes along
  h.Run(t.sumDelayMs);
  const std::string sum = h.TakeModem();
  EXPECT_TRUE(Has(sum, "SUM: 0x00000000")) << sum;
  // Six characters are two prompts: the one that ends the sum's answer and the empty line's own.
  EXPECT_EQ(sum.substr(sum.size() - 6), "\r\n>\r\n>") << "the empty line's prompt follows";
  EXPECT_NE(h.model.report().outcome, Outcome::kFinalized);
  // The finalize delay counts from the end of the sum, not from when the command was typed, so one
  // millisecond less gives nothing yet.
  h.Run(t.finalizeDelayMs - 1);
  EXPECT_EQ(h.TakeModem(), "");
  h.Run(1);
  EXPECT_TRUE(Has(h.TakeModem(), "download finalized\r\n>"));
  EXPECT_EQ(h.model.report().outcome, Outcome::kFinalized);
  // Completes the sum begun before the finalize command, which then takes a full sum delay of its
  // own.
  h.WriteModem("\n");  // the half line's end
  h.Run(t.sumDelayMs);
  EXPECT_TRUE(Has(h.TakeModem(), "SUM: 0x00000000"));
  // The access command, sum, the empty line, downloadfinalize and the second sum. The empty line
  // counts, and the line sent in two pieces counts once.
  EXPECT_EQ(h.model.report().commands.size(), 5u);
}

// A handset that hangs or goes away while it works never answers, and the
// work is not done.
TEST(SlowCommandTest, APendingAnswerIsLostWithTheHandset) {
  {
    SCOPED_TRACE("silent from the reset header");
    HandsetOptions options;
    options.faults.silence = SilencePoint::kReset;
    ModelHarness h(options);
    h.Open(PortKind::kModem);
    h.Open(PortKind::kData);
    h.WriteModem(ModelHarness::AccessCommand());
    h.WriteModem("downloadfinalize\r\n");
    // The reset goes out on the data port while the finalize answer is pending, so silence that
    // begins there must also stop work already accepted on the modem port.
    h.WriteData(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
    // Twice the 30000 ms that the delays must stay under, so an answer that was merely late would
    // have come.
    h.Run(60000);
    EXPECT_EQ(h.TakeModem(), "");
    EXPECT_NE(h.model.report().outcome, Outcome::kFinalized);
  }
  {
    SCOPED_TRACE("unplugged at a block");
    HandsetOptions options;
    options.faults.hangupAt = {1, 1};
    ModelHarness h(options);
    h.EnterLoader();
    h.WriteModem(ModelHarness::AccessCommand());
    // Sent before the image, so that the sum is still at work when the block unplugs the handset.
    h.WriteModem("sum\r\n");
    h.SendImage(MakeImage("ARM1", 0x4000, 2));
    // If the handset were still plugged in, the checks after this would say nothing about a lost
    // answer.
    ASSERT_TRUE(h.model.unplugged());
    h.Run(60000);
    EXPECT_EQ(h.TakeModem(), "");
    EXPECT_FALSE(h.model.report().summed);
    EXPECT_EQ(h.model.report().outcome, Outcome::kUnplugged);
  }
}

TEST_F(CommandLineTest, RebootLoaderAnswersThenTheDriverReannouncesThePorts) {
  Command(ModelHarness::AccessCommand());
  EXPECT_TRUE(Has(Command("reboot loader\r\n"), "\r\n>"));
  const Timing& t = h.model.options().timing;
  // The reboot has two stages: after the first delay both ports are gone, and only after the
  // restart time do they come back, now in the loader.
  h.Run(t.rebootDelayMs);
  EXPECT_FALSE(h.model.announced(PortKind::kModem));
  EXPECT_FALSE(h.model.announced(PortKind::kData));
  h.Run(t.restartMs);
  EXPECT_TRUE(h.model.announced(PortKind::kModem));
  EXPECT_TRUE(h.model.announced(PortKind::kData));
  EXPECT_TRUE(h.model.InLoader());
  // The announcement is a new one, so the port is opened again before anything is written to it.
  h.Open(PortKind::kModem);
  EXPECT_EQ(Command("sum\r\n"), "") << "locked again after the reboot";
}

TEST(CommandMaskTest, KeepsBothCodesOutOfTheReport) {
  ModelHarness h;
  h.Open(PortKind::kModem);
  h.WriteModem(ModelHarness::AccessCommand());
  h.Command(ModelHarness::ShipmentCommand());
  // A wrong code of the right length. It must be masked like the real one, so masking cannot rest
  // on a comparison with the code.
  std::string wrong = "AT" + std::string(14, 'Q') + "\r\n";
  h.WriteModem(wrong);
  const auto& commands = h.model.report().commands;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0], "AT" + std::string(14, '*') + "\r\n");
  // Only the four characters of the code are starred; the words after it stay readable in the
  // report.
  EXPECT_EQ(commands[1], "****shipment kelv noclear\r\n");
  EXPECT_EQ(commands[2], "AT" + std::string(14, '*') + "\r\n");
  EXPECT_EQ(MaskCommand("sum\r\n"), "sum\r\n");
}

// A stray character in front moves the code by one place, so a mask at fixed positions would leave
// its last character showing.
TEST(CommandMaskTest, MasksACodeThatNoiseMovedInsideTheLine) {
  const std::string noisy = "m" + ModelHarness::AccessCommand();
  EXPECT_EQ(MaskCommand(noisy), "mAT" + std::string(14, '*') + "\r\n");
  const std::string shipment = ModelHarness::ShipmentCommand();
  // The first four characters are the whole shipment code, which must be masked even without the
  // words that normally follow it.
  EXPECT_EQ(MaskCommand("x" + shipment.substr(0, 4) + "\r\n"), "x****\r\n");
}

}  // namespace
}  // namespace norvane::sim::test
