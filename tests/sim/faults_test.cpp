// Each selectable fault of the simulated handset, seen from the wire.
#include <gtest/gtest.h>

#include <algorithm>

#include "model_harness.h"

namespace norvane::sim::test {
namespace {

// Runs the handset model with one fault setting at a time and checks the bytes and events a host
// would see. With puts the chosen faults into otherwise default options, and a ModelHarness built
// from them plays the host. Data port tests mostly call EnterLoader and then SendImage, which
// returns one answer per block sent, repeats included; modem tests open the port and send the
// access command before others. Run moves the model's time on by milliseconds, so long waits can
// be checked to the millisecond. The version text test at the end needs no harness.
HandsetOptions With(Faults faults) {
  HandsetOptions options;
  options.faults = std::move(faults);
  return options;
}

TEST(FaultTest, NaksAGoodBlockAsOftenAsAsked) {
  struct Case {
    const char* what;
    // Each entry gives image and block, both counted from 1 with the header as block 1, then the
    // number of refusals. {2, 2} changes nothing here because only one image is sent.
    std::vector<NakFault> naks;
    // NAKs expected before each of blocks 1..4 is taken
    std::vector<std::uint32_t> perBlock;
  } cases[] = {
      {"500 in a row", {{{1, 2}, 500}}, {0, 500, 0, 0}},
      {"501 in a row", {{{1, 3}, 501}}, {0, 0, 501, 0}},
      {"500, ACK, 500", {{{1, 2}, 500}, {{1, 3}, 500}}, {0, 500, 500, 0}},
      {"the header block", {{{1, 1}, 3}}, {3, 0, 0, 0}},
      {"another image's block", {{{2, 2}, 7}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Faults faults;
    faults.naks = c.naks;
    ModelHarness h(With(faults));
    h.EnterLoader();
    const auto answers = h.SendImage(MakeImage("SHNF", 0x4000, 3));
    // The last element counts the NAKs of the block now being sent. An ACK closes it and opens the
    // next, so three NAKs and four ACKs give 3, 0, 0, 0, 0.
    std::vector<std::uint32_t> perBlock(1, 0);
    for (std::uint8_t a : answers) {
      if (a == kNak) {
        ++perBlock.back();
      } else {
        ASSERT_EQ(a, kAck);
        perBlock.push_back(0);
      }
    }
    // Drops the counter opened by the final ACK, which belongs to no block.
    perBlock.pop_back();
    EXPECT_EQ(perBlock, c.perBlock);
    EXPECT_TRUE(h.model.report().images[0].complete);
  }
}

// The block that completes the image as its header's size word tells it is
// refused once; the repeat is taken.
TEST(FaultTest, RefusesTheLastBlockOfTheGivenImageOnce) {
  for (const int image : {1, 2}) {
    SCOPED_TRACE(image);
    Faults faults;
    faults.nakLastBlock = image;
    ModelHarness h(With(faults));
    h.EnterLoader();
    const Bytes first = MakeImage("SHNF", 0x4000, 3);
    const Bytes second = MakeImage("SHNF", 0x8000, 2);
    const auto answers1 = h.SendImage(first);
    const auto answers2 = h.SendImage(second);
    using Answers = std::vector<std::uint8_t>;
    // A header and three data blocks take four ACKs; the refusal adds a NAK and a repeat, so five
    // answers. The second image has one block less, so three answers or four.
    const Answers refused1{kAck, kAck, kAck, kNak, kAck}, taken1{kAck, kAck, kAck, kAck};
    const Answers refused2{kAck, kAck, kNak, kAck}, taken2{kAck, kAck, kAck};
    EXPECT_EQ(answers1, image == 1 ? refused1 : taken1);
    EXPECT_EQ(answers2, image == 2 ? refused2 : taken2);
    ASSERT_EQ(h.model.report().images.size(), 2u);
    // Equal bytes show that the repeated block was stored once and the refused copy left nothing
    // behind.
    EXPECT_EQ(h.model.report().images[0].bytes, first);
    EXPECT_EQ(h.model.report().images[1].bytes, second);
    EXPECT_EQ(h.model.report().naks, 1u);
  }
}

TEST(FaultTest, CancelsAtTheGivenBlock) {
  Faults faults;
  faults.canAt = {1, 3};
  ModelHarness h(With(faults));
  h.EnterLoader();
  const auto answers = h.SendImage(MakeImage("ARM1", 0x4000, 5));
  // The header and the first data block are taken, the third block gets CAN, and the sender stops
  // there with three blocks unsent.
  EXPECT_EQ(answers, (std::vector<std::uint8_t>{kAck, kAck, kCan}));
  EXPECT_EQ(h.model.report().outcome, Outcome::kCancelled);
  EXPECT_EQ(h.model.report().cans, 1u);
}

TEST(FaultTest, FallsSilentFromTheGivenPoint) {
  {
    Faults faults;
    faults.silence = SilencePoint::kStart;
    ModelHarness h(With(faults));
    h.Open(PortKind::kData);
    h.Run(10000);
    EXPECT_TRUE(h.TakeData().empty()) << "not even the first NAK";
  }
  {
    Faults faults;
    faults.silence = SilencePoint::kBlock;
    faults.silenceBlock = {1, 3};
    ModelHarness h(With(faults));
    h.EnterLoader();
    const auto answers = h.SendImage(MakeImage("ARM1", 0x4000, 5));
    // The 0 stands for a block that got no answer; the sender gives up on it.
    EXPECT_EQ(answers, (std::vector<std::uint8_t>{kAck, kAck, 0}));
    // Two minutes more must not bring a late NAK either.
    h.Run(120000);
    EXPECT_TRUE(h.TakeData().empty());
  }
  {
    Faults faults;
    faults.silence = SilencePoint::kSum;
    ModelHarness h(With(faults));
    h.Open(PortKind::kModem);
    h.WriteModem(ModelHarness::AccessCommand());
    h.WriteModem("sum\r\n");
    // Nothing was taken since the port was opened, so this covers the access command as well as
    // sum.
    EXPECT_EQ(h.TakeModem(), "");
    // The silence outlasts the command that set it off: later commands get no answer either.
    h.WriteModem("downloadfinalize\r\n");
    EXPECT_EQ(h.TakeModem(), "");
  }
}

TEST(FaultTest, GarbageGoesBeforeAnswersButNeverAmongProgressBytes) {
  Faults faults;
  faults.garbage = true;
  ModelHarness h(With(faults));
  h.Open(PortKind::kModem);
  h.WriteModem(ModelHarness::AccessCommand());
  h.WriteModem("reboot loader\r\n");
  const std::string answer = h.TakeModem();
  EXPECT_NE(answer.find("\r\n>"), std::string::npos);
  EXPECT_EQ(answer.front(), 'C') << "noise first";
  h.Run(10000);
  h.Open(PortKind::kData);
  // No time passes, but whatever is due at this moment is sent.
  h.Run(0);
  const Bytes nak = h.TakeData();
  ASSERT_GT(nak.size(), 1u);
  EXPECT_EQ(nak.back(), kNak);
  // Noise holding ACK or CAN could be taken by a host for a real answer, so neither may occur in
  // it.
  EXPECT_EQ(std::count(nak.begin(), nak.end(), kAck) + std::count(nak.begin(), nak.end(), kCan), 0);
  const auto answers = h.SendImage(MakeImage("LOAD", 0, 1));
  EXPECT_EQ(answers, (std::vector<std::uint8_t>{kAck, kAck}));
  const Timing& t = h.model.options().timing;
  // The values 0 to 100 are 101 bytes with 100 intervals between them, after one phase delay.
  h.Run(t.phaseDelayMs + 100 * t.progressIntervalMs);
  const Bytes progress = h.TakeData();
  Bytes expected;
  for (int p = 0; p <= 100; ++p) expected.push_back(static_cast<std::uint8_t>(p));
  // Compared whole, since a noise byte among these would read as a percentage. The count itself
  // passes through 6, 21 and 24, the codes of ACK, NAK and CAN.
  EXPECT_EQ(progress, expected);
}

TEST(FaultTest, AnnouncesTheDataPortLate) {
  Faults faults;
  faults.dataPortDelayMs = 40000;
  ModelHarness h(With(faults));
  EXPECT_TRUE(h.model.announced(PortKind::kModem));
  // One millisecond short of the delay, so the next step tests the exact limit.
  h.Run(39999);
  EXPECT_FALSE(h.model.announced(PortKind::kData));
  h.Run(1);
  EXPECT_TRUE(h.model.announced(PortKind::kData));
}

TEST(FaultTest, AnnouncesAPortThatCannotBeOpened) {
  Faults faults;
  faults.unopenable = PortKind::kData;
  ModelHarness h(With(faults));
  h.Run(0);
  // Both ports are announced in spite of the fault; only the openable flag tells them apart.
  ASSERT_EQ(h.events.size(), 2u);
  for (const HandsetOutput& e : h.events) {
    EXPECT_EQ(e.kind, HandsetOutput::Kind::kAnnounce);
    EXPECT_EQ(e.openable, e.port != PortKind::kData);
  }
}

TEST(FaultTest, SumAnswerFaults) {
  struct Case {
    const char* what;
    bool missingShSum, wrongA, wrongB;
  } cases[] = {{"no SH SUM line", true, false, false},
               {"wrong sum A", false, true, false},
               {"wrong sum B", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Faults faults;
    faults.missingShSum = c.missingShSum;
    faults.wrongSumA = c.wrongA;
    faults.wrongSumB = c.wrongB;
    ModelHarness h(With(faults));
    // Taken from the model's own flash, so the right sums are known and a wrong one can be told
    // from them.
    const Sums sums = ComputeSums(h.model.flash());
    h.Open(PortKind::kModem);
    h.WriteModem(ModelHarness::AccessCommand());
    const std::string answer = h.Command("sum\r\n");
    EXPECT_EQ(Has(answer, "SH SUM = 0x"), !c.missingShSum);
    // The true sum A shows only when its line is there and unspoilt; with wrongA the line stays
    // but its number differs.
    EXPECT_EQ(Has(answer, "SH SUM = 0x" + FormatSum(sums.a)), !c.missingShSum && !c.wrongA);
    // The prompt is part of the text sought, which ties sum B to the last line of the answer.
    EXPECT_EQ(Has(answer, "= 0x" + FormatSum(sums.b) + "\r\n>"), !c.wrongB);
    EXPECT_TRUE(Has(answer, "SUM: 0x00000000 : 0x00300000 = 0x"));
  }
}

TEST(FaultTest, TheShipmentCommandFailsAsOftenAsAsked) {
  for (int failures : {1, 2}) {
    Faults faults;
    faults.shipmentFailures = failures;
    ModelHarness h(With(faults));
    h.Open(PortKind::kModem);
    h.WriteModem(ModelHarness::AccessCommand());
    // Runs one attempt more than the failures: with 2, attempts 0 and 1 fail and attempt 2 reports
    // written.
    for (int attempt = 0; attempt <= failures; ++attempt) {
      const std::string answer = h.Command(ModelHarness::ShipmentCommand());
      EXPECT_EQ(Has(answer, "written\r\n>"), attempt == failures) << failures << ": " << answer;
      // The prompt comes back after a failure too, so the host can send the command again.
      EXPECT_TRUE(Has(answer, "\r\n>"));
    }
  }
}

TEST(FaultTest, PullingTheCableAtABlockRemovesBothPortsForGood) {
  Faults faults;
  faults.hangupAt = {1, 4};
  ModelHarness h(With(faults));
  h.EnterLoader();
  // Forgets the announcements made so far, so that the two events counted below are the ports
  // going away.
  h.events.clear();
  const auto answers = h.SendImage(MakeImage("ARM1", 0x4000, 8));
  // Three blocks are taken, the fourth gets no answer, and the rest are not sent.
  EXPECT_EQ(answers, (std::vector<std::uint8_t>{kAck, kAck, kAck, 0}));
  EXPECT_TRUE(h.model.unplugged());
  EXPECT_FALSE(h.model.announced(PortKind::kData));
  EXPECT_FALSE(h.model.announced(PortKind::kModem));
  ASSERT_EQ(h.events.size(), 2u);
  h.Run(600000);
  EXPECT_EQ(h.events.size(), 2u) << "never announced again";
  EXPECT_EQ(h.model.report().outcome, Outcome::kUnplugged);
}

TEST(FaultTest, ADroppingReceiveBufferCostsNaksButNoData) {
  Faults faults;
  // Six data blocks of 1024 bytes make 6144, so the limit is passed more than once during the
  // image.
  faults.dropEvery = 2500;
  ModelHarness h(With(faults));
  h.EnterLoader();
  const Bytes image = MakeImage("SHNF", 0x8000, 6);
  const auto answers = h.SendImage(image);
  EXPECT_GT(std::count(answers.begin(), answers.end(), kNak), 0);
  EXPECT_GT(h.model.report().droppedBytes, 0u);
  EXPECT_EQ(h.model.report().images[0].bytes, image) << "every block arrived whole in the end";
}

TEST(VersionTextTest, RelatesToThePackageVersion) {
  const std::string package = "HV82TL Version 2 Revision 15 Release 3 $Change: 4800 $";
  struct Case {
    VersionRelation relation;
    const char* numbers;
    // Whether the text still names the package's model; the other model keeps the numbers and
    // differs in the name.
    bool model;
  } cases[] = {{VersionRelation::kOlder, "Version 2 Revision 15 Release 2 ", true},
               {VersionRelation::kSame, "Version 2 Revision 15 Release 3 ", true},
               {VersionRelation::kNewer, "Version 2 Revision 15 Release 4 ", true},
               {VersionRelation::kOtherModel, "Version 2 Revision 15 Release 3 ", false}};
  for (const Case& c : cases) {
    const std::string text = VersionTextFor(c.relation, package);
    EXPECT_TRUE(Has(text, c.numbers)) << text;
    EXPECT_EQ(Has(text, "HV82TL"), c.model) << text;
    EXPECT_TRUE(Has(text, "$Change")) << text;
  }
  // With revision and release both 0 there is nothing lower to count down to, so the version
  // number drops instead: 3.0.0 becomes 2.0.0.
  EXPECT_TRUE(Has(VersionTextFor(VersionRelation::kOlder, "Version 3 Revision 0 Release 0 $"),
                  "Version 2 Revision 0 Release 0"));
}

}  // namespace
}  // namespace norvane::sim::test
