// The loader on the data port, byte by byte: what it answers to good and bad
// frames, what it writes into its flash, and its phases after an image.
#include <gtest/gtest.h>

#include <algorithm>

#include "model_harness.h"
#include "sim/flash.h"

namespace norvane::sim::test {
namespace {

Bytes Bytes1(std::uint8_t b) {
  // The braces choose the initializer-list constructor: one byte of value b, not b zero bytes.
  return Bytes{b};
}

TEST(LoaderTest, NaksAtOnceWhenOpenedAndKeepsAskingForBlockOne) {
  ModelHarness h;
  h.Open(PortKind::kData);
  // A run of 0 ms delivers what is due at the moment of the open, here the first NAK.
  h.Run(0);
  EXPECT_EQ(h.TakeData(), Bytes1(kNak));
  h.Run(h.model.options().timing.nakIntervalMs);
  EXPECT_EQ(h.TakeData(), Bytes1(kNak));
  h.Close(PortKind::kData);
  h.Run(10 * h.model.options().timing.nakIntervalMs);
  EXPECT_TRUE(h.TakeData().empty()) << "no NAK on a closed port";
}

TEST(LoaderTest, AnswersEachHeaderFrameByItsChecks) {
  const Bytes header = MakeImage("ARM1", 0, 0);
  struct Case {
    const char* what;
    // A frame is 1028 bytes: start byte at 0, block number at 1, its complement at 2, 1024 payload
    // bytes from 3, checksum at 1027.
    std::size_t at;  // frame byte to change, or SIZE_MAX
    std::uint8_t value;
    std::uint8_t answer;
  } cases[] = {
      {"a good header block", SIZE_MAX, 0, kAck}, {"a wrong checksum", 1027, 0x00, kNak},
      {"a payload byte changed", 40, 'x', kNak},  {"block number 2 first", 1, 2, kNak},
      {"a wrong complement", 2, 0x00, kNak},      {"the 1K start byte STX", 0, 0x02, kNak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh handset, so the block number it expects is 1 again whatever the case
    // before did.
    ModelHarness h;
    h.EnterLoader();
    Bytes frame = BlockFrame(1, header);
    // Number 2 gets the complement 253, so the frame is well formed and the NAK can come only from
    // the block being out of order.
    if (c.at == 1) frame[2] = static_cast<std::uint8_t>(255 - c.value);  // keep the complement
    if (c.at != SIZE_MAX) frame[c.at] = c.value;
    h.WriteData(frame);
    h.Run(0);
    EXPECT_EQ(h.TakeData(), Bytes1(c.answer));
  }
}

TEST(LoaderTest, TakesAnImageIntoItsFlashAndRunsPreloaderAndFfs) {
  ModelHarness h;
  h.EnterLoader();
  // 300 data blocks: block numbers wrap from 255 to 0 on the way.
  const Bytes image = MakeImage("ARM1", 0x20000, 300);
  const auto answers = h.SendImage(image);
  // One answer for the 128-byte header block and one for each of the 300 data blocks. Data block
  // 254 carries number 255 and the next one number 0.
  ASSERT_EQ(answers.size(), 301u);
  EXPECT_TRUE(std::all_of(answers.begin(), answers.end(), [](auto a) { return a == kAck; }));

  // The header is not written to flash: the byte at image offset 128 lands on the load address
  // 0x20000.
  EXPECT_EQ(h.model.flash().Read(0x20000, image.size() - 128),
            Bytes(image.begin() + 128, image.end()));
  const HandsetReport& report = h.model.report();
  ASSERT_EQ(report.images.size(), 1u);
  EXPECT_TRUE(report.images[0].complete);
  // The report, unlike the flash, keeps the header as well.
  EXPECT_EQ(report.images[0].bytes, image);
}

// After the image: `runs` progress runs 0..100 (preloader, FFS), the two NAKs
// that end the FFS phase when there is one, then only NAKs asking for block 1.
void ExpectPhases(const Bytes& after, int runs) {
  Bytes expected;
  for (int run = 0; run < runs; ++run) {
    for (int p = 0; p <= 100; ++p) expected.push_back(static_cast<std::uint8_t>(p));
  }
  if (runs > 0) expected.insert(expected.end(), {kNak, kNak});
  // Strictly greater, so at least one NAK must follow the phases. It also keeps the iterator
  // ranges below inside the buffer, which is why it asserts.
  ASSERT_GT(after.size(), expected.size());
  // Compared by position, since progress values overlap the control bytes: 21 percent is 0x15, the
  // same byte as a NAK. Two runs make 2 * 101 + 2 = 204 expected bytes.
  EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  EXPECT_TRUE(std::all_of(after.begin() + static_cast<std::ptrdiff_t>(expected.size()), after.end(),
                          [](auto b) { return b == kNak; }));
}

TEST(LoaderTest, PhasesFollowTheImageTag) {
  struct Case {
    const char* tag;
    int progressRuns;
  } cases[] = {{"ARM9", 2}, {"LOAD", 1}, {"SHNF", 0}, {"OTHR", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ModelHarness h;
    h.EnterLoader();
    h.SendImage(MakeImage(c.tag, 0x1000, 2));
    const Timing& t = h.model.options().timing;
    // Sized for the longest case: two runs of 101 steps, the delays around them, and time for a
    // closing NAK. Tags with fewer runs just collect more NAKs, which ExpectPhases accepts in any
    // number.
    h.Run(2 * 101 * t.progressIntervalMs + 3 * t.phaseDelayMs + 2 * t.nakIntervalMs);
    ExpectPhases(h.TakeData(), c.progressRuns);
  }
}

TEST(LoaderTest, SkipsTheFlashGapAsTheSenderDoes) {
  ModelHarness h;
  h.EnterLoader();
  // Two data blocks before the gap, two after it.
  const std::uint32_t base = 0x1000000 - 2 * 1024;
  // 0xF00000 / 1024 is 15360, so the image has 15364 data blocks, of which only the outer four are
  // sent.
  const Bytes image = MakeImage("ARM1", base, 2 + 0xF00000 / 1024 + 2);
  // The base given here must be the load address in the image, or the harness would skip at a
  // different block than the handset does.
  h.SendImage(image, true, base);
  const auto at = [&](std::size_t offset) {
    return Bytes(image.begin() + 128 + offset, image.begin() + 128 + offset + 1024);
  };
  EXPECT_EQ(h.model.flash().Read(base, 1024), at(0));
  EXPECT_EQ(h.model.flash().Read(base + 1024, 1024), at(1024));
  // The third block sent goes to the first address after the gap. 0x1F00000 less the base 0xFFF800
  // is 0xF00800, the image offset 0xF00000 + 2048.
  EXPECT_EQ(h.model.flash().Read(0x1F00000, 1024), at(0xF00000 + 2048));
  EXPECT_EQ(h.model.flash().Read(0x1F00400, 1024), at(0xF00000 + 3072));
  EXPECT_EQ(h.model.flash().Read(0x1000000, 4), Bytes(4, 0xFF)) << "nothing written in the gap";
  // The skipped bytes leave no filler in the record: 128 + 4096 = 4224 bytes.
  EXPECT_EQ(h.model.report().images[0].bytes.size(), 128u + 4 * 1024);
}

// The host's writes reach the loader cut wherever the line cuts them: a frame
// in many pieces, or several frames in one.
TEST(LoaderTest, TakesFramesHoweverTheLineCutsThem) {
  const Bytes image = MakeImage("SHNF", 0x4000, 3);
  Bytes stream = BlockFrame(1, image.data(), 128);
  for (std::uint8_t n = 2; n <= 4; ++n) {
    // Block 2 is the first data block, at offset 128; block 4 starts at 128 + 2 * 1024 = 2176.
    const Bytes frame = BlockFrame(n, image.data() + 128 + (n - 2) * 1024, 1024);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  stream.push_back(0x04);
  // The sizes around 1028 cut one byte before a frame's end, right at it, and one byte into the
  // next. With 4000, the stream of 4 * 1028 + 1 = 4113 bytes arrives as three whole frames and
  // most of the fourth, then the rest.
  for (const std::size_t piece : {1, 2, 1027, 1028, 1029, 4000}) {
    SCOPED_TRACE(piece);
    ModelHarness h;
    h.EnterLoader();
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      h.WriteData(
          Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece))));
    }
    // Four frames give four ACKs; the end byte brings no answer of its own.
    EXPECT_EQ(h.TakeData(), (Bytes{kAck, kAck, kAck, kAck}));
    ASSERT_EQ(h.model.report().images.size(), 1u);
    EXPECT_EQ(h.model.report().images[0].bytes, image);
    EXPECT_TRUE(h.model.report().images[0].complete);
    EXPECT_EQ(h.model.report().badFrames, 0u);
  }
}

TEST(LoaderTest, ARepeatedBlockIsAckedAndTakenOnce) {
  ModelHarness h;
  h.EnterLoader();
  const Bytes image = MakeImage("SHNF", 0x4000, 2);
  h.WriteData(BlockFrame(1, image.data(), 128));
  h.WriteData(BlockFrame(2, image.data() + 128, 1024));
  h.WriteData(BlockFrame(2, image.data() + 128, 1024));
  h.WriteData(BlockFrame(4, image.data() + 128 + 1024, 1024));  // 3 left out
  // The repeat must be ACKed, as a sender that missed the first ACK would otherwise send it
  // forever. Block 4 gets a NAK because 3 is still expected.
  EXPECT_EQ(h.TakeData(), (Bytes{kAck, kAck, kAck, kNak}));
  EXPECT_EQ(h.model.report().duplicates, 1u);
  // Holds the header and one data block: neither the repeat nor the block out of order was added.
  EXPECT_EQ(h.model.report().images[0].bytes.size(), 128u + 1024);
}

TEST(LoaderTest, AnEndByteRightAfterTheLastBlockWaitsForItsAnswer) {
  HandsetOptions options;
  options.timing.blockLatencyMs = 150;
  ModelHarness h(options);
  h.EnterLoader();
  const Bytes image = MakeImage("SHNF", 0x4000, 1);
  h.WriteData(BlockFrame(1, image.data(), 128));
  h.Run(150);
  EXPECT_EQ(h.TakeData(), Bytes1(kAck));
  Bytes last = BlockFrame(2, image.data() + 128, 1024);
  last.push_back(0x04);  // the host does not wait for the last ACK
  h.WriteData(last);
  EXPECT_TRUE(h.TakeData().empty()) << "the block is answered only after the latency";
  h.Run(150);
  EXPECT_EQ(h.TakeData(), Bytes1(kAck));
  // The end byte came 150 ms before the block's answer, so it has to be held until then; dropped,
  // it would leave the image incomplete.
  EXPECT_TRUE(h.model.report().images[0].complete);
}

TEST(LoaderTest, AFrameThatBreaksOffIsNakedOnceTheLineIsQuiet) {
  ModelHarness h;
  h.EnterLoader();
  const Bytes image = MakeImage("SHNF", 0x4000, 1);
  Bytes frame = BlockFrame(1, image.data(), 128);
  // Cuts the 1028-byte frame in the middle of its payload.
  frame.resize(600);
  h.WriteData(frame);
  // One millisecond short of the timeout there must be silence; the next one brings the NAK.
  h.Run(h.model.options().timing.frameTimeoutMs - 1);
  EXPECT_TRUE(h.TakeData().empty());
  h.Run(1);
  EXPECT_EQ(h.TakeData(), Bytes1(kNak));
  // The 600 bytes must be gone by now. If they stayed in the buffer, this frame would be read as
  // their continuation and fail its checks.
  h.WriteData(BlockFrame(1, image.data(), 128));
  EXPECT_EQ(h.TakeData(), Bytes1(kAck));
}

TEST(LoaderTest, AnswersTheVersionHeaderWithTheVersionTextEndingInPrompt) {
  HandsetOptions options;
  options.versionText = "HV82TL Version 2 Revision 15 Release 2 $Change: 4700 $";
  ModelHarness h(options);
  h.EnterLoader();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
  const Bytes raw = h.TakeData();
  ASSERT_GE(raw.size(), 3u);
  EXPECT_EQ(raw.front(), kAck);
  EXPECT_EQ(std::string(raw.end() - 3, raw.end()), ">>>");
  // The answer has control bytes in it besides the text, so the version is looked for only after
  // CleanAnswer.
  for (std::uint8_t control : {0x00, 0x01, 0x04, 0x06, 0x15, 0x18}) {
    EXPECT_NE(std::find(raw.begin(), raw.end(), control), raw.end()) << int(control);
  }
  EXPECT_NE(CleanAnswer(raw).find(options.versionText), std::string::npos) << CleanAnswer(raw);
}

TEST(LoaderTest, RefusesWhatIsNotAWellFormedHeaderOfItsModel) {
  Bytes noNul = CommandHeaderBytes("VER", "Complete");
  noNul[120] = ' ';  // "Complete" without its NUL
  Bytes nulAfterTag = CommandHeaderBytes("VER", "Complete");
  nulAfterTag[95] = 0;
  Bytes otherModel = MakeImage("ARM1", 0, 0);
  otherModel[20] = 'X';
  const Bytes cases[] = {noNul, nulAfterTag, Bytes(otherModel.begin(), otherModel.begin() + 128)};
  for (const Bytes& header : cases) {
    ModelHarness h;
    h.EnterLoader();
    // BlockFrame builds a valid frame around each bad header. The refusal is therefore a CAN for
    // the content, not the NAK a damaged frame gets, and sending it again would not help.
    h.WriteData(BlockFrame(1, header));
    EXPECT_EQ(h.TakeData(), Bytes1(kCan));
    EXPECT_TRUE(h.model.report().images.empty());
  }
}

TEST(LoaderTest, TakesOnlyTheResetHeaderBeforeTheRebootIntoItsLoader) {
  ModelHarness h;
  h.Open(PortKind::kData);
  h.Run(0);
  // Drops the NAK that greets the open, so that the next bytes taken are answers to the frames.
  h.TakeData();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("VER", "Complete")));
  EXPECT_EQ(h.TakeData(), Bytes1(kCan)) << "no version before the loader runs";
  // The temporary image lives to the end of the whole statement, so the pointer stays valid while
  // BlockFrame reads it.
  h.WriteData(BlockFrame(1, MakeImage("ARM1", 0, 0).data(), 128));
  EXPECT_EQ(h.TakeData(), Bytes1(kCan));
  h.WriteData(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  h.Run(h.model.options().timing.nakIntervalMs - 1);
  EXPECT_TRUE(h.TakeData().empty()) << "the reset header gets no answer";
  h.Run(1);
  EXPECT_EQ(h.TakeData(), Bytes1(kNak)) << "the loader starts over";
  EXPECT_TRUE(h.model.announced(PortKind::kData)) << "a reset without new firmware keeps the ports";
}

TEST(LoaderTest, RestartsIntoTheNewFirmwareOnTheResetAfterAnImage) {
  ModelHarness h;
  h.EnterLoader();
  h.SendImage(MakeImage("SHNF", 0x4000, 1));
  h.Run(h.model.options().timing.nakIntervalMs);
  h.TakeData();
  // Forgets the announcements and withdrawals from power-up and EnterLoader, so the count below
  // covers this restart alone.
  h.events.clear();
  h.WriteData(BlockFrame(1, CommandHeaderBytes("SH", "RST")));
  const Timing& t = h.model.options().timing;
  h.Run(t.rebootDelayMs);
  EXPECT_FALSE(h.model.announced(PortKind::kData));
  EXPECT_FALSE(h.model.announced(PortKind::kModem));
  h.Run(t.restartMs);
  EXPECT_TRUE(h.model.announced(PortKind::kData));
  EXPECT_TRUE(h.model.announced(PortKind::kModem));
  EXPECT_FALSE(h.model.InLoader());
  // Two ports withdrawn, then two announced: entries 0 and 2 are the first of each pair.
  ASSERT_EQ(h.events.size(), 4u);
  EXPECT_EQ(h.events[0].kind, HandsetOutput::Kind::kWithdraw);
  EXPECT_EQ(h.events[2].kind, HandsetOutput::Kind::kAnnounce);
}

}  // namespace
}  // namespace norvane::sim::test
