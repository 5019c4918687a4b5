// One image to the loader: blocks, numbers, repeats on NAK, the NAK limit,
// CAN, the gap skip, the end byte and the progress reports.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <vector>

#include "protocol/block_frame.h"
#include "protocol/xmodem_download.h"
#include "tests/protocol/support/link_fixture.h"
#include "tests/protocol/support/wire_bytes.h"

namespace {

using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::Bytes;
using norvane::testing::kWriteMs;
using Frame = norvane::testing::ScriptedPeer::Frame;

using namespace norvane::testing::wire;

Bytes Image(std::size_t size) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 131 + i / 1024);
  return image;
}

Bytes Payload(const Bytes& image, std::size_t offset, std::size_t length) {
  Bytes payload(image.begin() + offset, image.begin() + offset + length);
  payload.resize(kBlockDataSize, kPadByte);
  return payload;
}

class XModemTest : public norvane::testing::LinkFixture {
 protected:
  // The loader asks for block 1 a moment after the run started, then answers
  // each frame with `answer(index)` (ACK unless told otherwise).
  void Answer(std::function<Bytes(std::size_t index)> answer) {
    peer_.SendAt(Now() + 10, {NAK});
    peer_.onFrame = [answer](const Frame&, std::size_t index) { return answer(index); };
  }
  void AckAll() {
    Answer([](std::size_t) { return Bytes{ACK}; });
  }
  ResultCode Download(const Bytes& image, bool pauseBeforeEnd = false, bool noGapSkip = false,
                      std::uint32_t addressBase = 0) {
    XModemDownLoad transfer(window_.hwnd(), link_);
    return transfer.Download(image.data(), static_cast<std::uint32_t>(image.size()), pauseBeforeEnd,
                             noGapSkip, addressBase);
  }
};

TEST_F(XModemTest, HeaderAndThreeBlocksThenTheEndByte) {
  const Bytes image = Image(128 + 3 * 1024);
  AckAll();
  EXPECT_EQ(Download(image), RESULT_OK);

  ASSERT_EQ(peer_.frames().size(), 4u);
  EXPECT_EQ(peer_.frames()[0].bytes, [&] {
    const BlockFrame f = BuildBlockFrame(image.data(), 1, 128);
    return Bytes(f.begin(), f.end());
  }());
  for (std::size_t i = 1; i < 4; ++i) {
    const Frame& f = peer_.frames()[i];
    EXPECT_EQ(f.number(), i + 1);
    EXPECT_EQ(f.bytes[2], 255 - (i + 1));
    EXPECT_EQ(f.payload(), Payload(image, 128 + (i - 1) * 1024, 1024));
  }
  ASSERT_EQ(peer_.endBytes().size(), 1u);
  EXPECT_EQ(window_.progress(), (std::vector<std::uint32_t>{36, 68, 100}));
}

TEST_F(XModemTest, EndByteFollowsTheLastBlockAtOnceOrAfterThePause) {
  for (const bool pause : {false, true}) {
    SCOPED_TRACE(pause);
    const std::size_t framesBefore = peer_.frames().size();
    const std::size_t endsBefore = peer_.endBytes().size();
    AckAll();
    EXPECT_EQ(Download(Image(128 + 2 * 1024), pause), RESULT_OK);
    ASSERT_EQ(peer_.endBytes().size(), endsBefore + 1);
    EXPECT_EQ(peer_.endBytes().back() - peer_.frames().back().time, kWriteMs + (pause ? 6000 : 0));
    EXPECT_EQ(peer_.frames().size(), framesBefore + 3);
  }
}

TEST_F(XModemTest, BytesBeforeTheFirstNakAreIgnored) {
  peer_.SendAt(Now() + 5, {'C', ACK, 'C'});
  AckAll();
  EXPECT_EQ(Download(Image(128 + 1024)), RESULT_OK);
  EXPECT_EQ(peer_.frames().size(), 2u);
}

TEST_F(XModemTest, BlockNumbersWrapFrom255To0) {
  AckAll();
  EXPECT_EQ(Download(Image(128 + 300 * 1024)), RESULT_OK);
  ASSERT_EQ(peer_.frames().size(), 301u);
  EXPECT_EQ(peer_.frames()[254].number(), 255);
  EXPECT_EQ(peer_.frames()[255].number(), 0);  // block 256
  EXPECT_EQ(peer_.frames()[255].bytes[2], 0xFF);
  EXPECT_EQ(peer_.frames()[256].number(), 1);
}

TEST_F(XModemTest, NakRepeatsTheSameBlock) {
  // NAK the header twice and block 3 once.
  const Bytes image = Image(128 + 3 * 1024);
  Answer([](std::size_t index) { return Bytes{(index < 2 || index == 4) ? NAK : ACK}; });
  EXPECT_EQ(Download(image), RESULT_OK);
  const auto& f = peer_.frames();
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[1].bytes, f[0].bytes);  // same number, 128 header bytes, padding
  EXPECT_EQ(f[2].bytes, f[0].bytes);
  EXPECT_EQ(f[3].number(), 2);
  EXPECT_EQ(f[3].payload(), Payload(image, 128, 1024));
  EXPECT_EQ(f[5].bytes, f[4].bytes);
  EXPECT_EQ(f[6].number(), 4);
  // A repeated block reports its progress again; a repeated header none.
  EXPECT_EQ(window_.progress(), (std::vector<std::uint32_t>{36, 68, 68, 100}));
}

// The answer to the last block comes during the pause before the end byte
// and is read before the end byte goes: NAK repeats the block and the pause,
// CAN ends the transfer, ACK or nothing lets the end byte go. Without the
// pause the end byte follows at once and the answer is not seen.
struct LastAnswerCase {
  const char* name;
  bool pause;
  std::vector<std::uint8_t> answers;  // to the last block, one per sending; then ACK
  ResultCode result;
  std::size_t lastBlockSent;  // times
  std::size_t endBytes;
  friend std::ostream& operator<<(std::ostream& os, const LastAnswerCase& c) {
    return os << c.name;
  }
};

class LastBlockAnswerTest : public XModemTest,
                            public ::testing::WithParamInterface<LastAnswerCase> {};

TEST_P(LastBlockAnswerTest, IsReadDuringThePauseBeforeTheEndByte) {
  const LastAnswerCase& c = GetParam();
  const Bytes image = Image(128 + 3 * 1024);
  auto answers = std::make_shared<std::vector<std::uint8_t>>(c.answers);
  Answer([answers](std::size_t index) {
    if (index < 3) return Bytes{ACK};
    if (answers->empty()) return Bytes{ACK};
    const std::uint8_t answer = answers->front();
    answers->erase(answers->begin());
    return answer == 0 ? Bytes{} : Bytes{answer};
  });
  EXPECT_EQ(Download(image, c.pause), c.result);
  const auto& f = peer_.frames();
  ASSERT_EQ(f.size(), 3 + c.lastBlockSent);
  for (std::size_t i = 3; i < f.size(); ++i) {
    EXPECT_EQ(f[i].number(), 4);
    EXPECT_EQ(f[i].payload(), Payload(image, 128 + 2 * 1024, 1024));
    // Each sending of the last block waits the pause before the next.
    if (i > 3) {
      EXPECT_EQ(f[i].time - f[i - 1].time, kWriteMs + 6000);
    }
  }
  ASSERT_EQ(peer_.endBytes().size(), c.endBytes);
  if (c.endBytes == 1) {
    EXPECT_EQ(peer_.endBytes().back() - f.back().time, kWriteMs + (c.pause ? 6000 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    LastBlock, LastBlockAnswerTest,
    ::testing::Values(
        LastAnswerCase{"ack", true, {ACK}, RESULT_OK, 1, 1},
        LastAnswerCase{"nothing", true, {0}, RESULT_OK, 1, 1},
        LastAnswerCase{"nak_once", true, {NAK}, RESULT_OK, 2, 1},
        LastAnswerCase{"nak_twice_then_nothing", true, {NAK, NAK, 0}, RESULT_OK, 3, 1},
        LastAnswerCase{"can", true, {CAN}, RESULT_CANCELLED, 1, 0},
        LastAnswerCase{"nak_then_can", true, {NAK, CAN}, RESULT_CANCELLED, 2, 0},
        LastAnswerCase{"501_naks", true, std::vector<std::uint8_t>(501, NAK), RESULT_TOO_MANY_NAKS,
                       501, 0},
        LastAnswerCase{"nak_unseen_without_the_pause", false, {NAK}, RESULT_OK, 1, 1}),
    [](const auto& test) { return std::string(test.param.name); });

struct NakCase {
  const char* name;
  std::vector<int> naksPerBlock;  // for the header, block 2, block 3 ...
  ResultCode result;
  std::size_t frames;
  friend std::ostream& operator<<(std::ostream& os, const NakCase& c) { return os << c.name; }
};

class NakLimitTest : public XModemTest, public ::testing::WithParamInterface<NakCase> {};

TEST_P(NakLimitTest, CountsNaksInARowUntilAnAck) {
  const NakCase& c = GetParam();
  auto naks = std::make_shared<std::vector<int>>(c.naksPerBlock);
  auto block = std::make_shared<std::size_t>(0);
  Answer([naks, block](std::size_t) {
    if (*block < naks->size() && (*naks)[*block] > 0) {
      --(*naks)[*block];
      return Bytes{NAK};
    }
    ++*block;
    return Bytes{ACK};
  });
  EXPECT_EQ(Download(Image(128 + 3 * 1024)), c.result);
  EXPECT_EQ(peer_.frames().size(), c.frames);
  EXPECT_EQ(peer_.endBytes().size(), c.result == RESULT_OK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Naks, NakLimitTest,
    ::testing::Values(NakCase{"500_naks_then_ack", {0, 500}, RESULT_OK, 4 + 500},
                      NakCase{"500_ack_500", {0, 500, 500}, RESULT_OK, 4 + 1000},
                      NakCase{"501_naks", {0, 501}, RESULT_TOO_MANY_NAKS, 2 + 500},
                      NakCase{"501_naks_on_the_header", {501}, RESULT_TOO_MANY_NAKS, 501}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(XModemTest, CanStopsTheTransfer) {
  Answer([](std::size_t index) { return Bytes{index == 2 ? CAN : ACK}; });
  EXPECT_EQ(Download(Image(128 + 5 * 1024)), RESULT_CANCELLED);
  EXPECT_EQ(peer_.frames().size(), 3u);
  EXPECT_TRUE(peer_.endBytes().empty());
}

TEST_F(XModemTest, SilenceInTheMiddleOfATransferTimesOut) {
  const std::uint64_t start = Now();
  Answer([](std::size_t index) { return index < 3 ? Bytes{ACK} : Bytes{}; });
  EXPECT_EQ(Download(Image(128 + 6 * 1024)), RESULT_TIMEOUT);
  EXPECT_EQ(peer_.frames().size(), 4u);
  // The last ACK came once block 3 had been written.
  EXPECT_EQ(Now() - start, 10u + 3 * kWriteMs + 30000u);
}

TEST_F(XModemTest, NoFirstNakTimesOutWithNothingSent) {
  const std::uint64_t start = Now();
  EXPECT_EQ(Download(Image(128 + 1024)), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 30000u);
  EXPECT_TRUE(peer_.written().empty());
}

struct ChatterCase {
  const char* name;
  bool firstNak;           // the loader asks for block 1, then never answers it
  std::uint64_t endsAtMs;  // after the start
  friend std::ostream& operator<<(std::ostream& os, const ChatterCase& c) { return os << c.name; }
};

class XModemChatter : public XModemTest, public ::testing::WithParamInterface<ChatterCase> {};

TEST_P(XModemChatter, NoiseThatIsNeverAnAnswerEndsTheTransfer) {
  // Noise every second, for ever: it keeps the transfer alive for five
  // minutes after the start or after the last block went out, no longer.
  const ChatterCase& c = GetParam();
  const std::uint64_t start = Now();
  if (c.firstNak) peer_.SendAt(start + 10, {NAK});
  for (std::uint64_t t = 1000; t <= 900000; t += 1000) peer_.SendAt(start + 10 + t, {'~'});
  EXPECT_EQ(Download(Image(128 + 2 * 1024)), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, c.endsAtMs);
  EXPECT_EQ(peer_.frames().size(), c.firstNak ? 1u : 0u);
  clock_->Advance(900000);
}

INSTANTIATE_TEST_SUITE_P(Chatter, XModemChatter,
                         ::testing::Values(
                             // Counted from the start: the byte at 299,010 ms is the last within.
                             ChatterCase{"instead_of_the_first_nak", false, 299010u + 30000u},
                             // Counted from the header block, out at 20 ms: the byte at 300,010 ms.
                             ChatterCase{"instead_of_an_answer", true, 300010u + 30000u}),
                         [](const auto& test) { return std::string(test.param.name); });

// The gap: with addressBase 0x1000000 - 2 KiB the block that ends at image
// offset 128 + 2 KiB reaches the gap.
constexpr std::uint32_t kBaseBeforeGap = kGapAddress - 2 * 1024;

TEST_F(XModemTest, GapSkipLeavesFifteenMebibytesOut) {
  const Bytes image = Image(128 + 2 * 1024 + kGapSize + 2 * 1024);
  AckAll();
  EXPECT_EQ(Download(image, false, false, kBaseBeforeGap), RESULT_OK);
  ASSERT_EQ(peer_.frames().size(), 5u);
  const std::size_t afterGap = 128 + 2 * 1024 + kGapSize;
  EXPECT_EQ(peer_.frames()[3].payload(), Payload(image, afterGap, 1024));
  EXPECT_EQ(peer_.frames()[3].number(), 4);
  EXPECT_EQ(peer_.frames()[4].payload(), Payload(image, afterGap + 1024, 1024));
  // The skipped bytes count as passed.
  const auto total = static_cast<std::uint32_t>(image.size());
  EXPECT_EQ(window_.progress(),
            (std::vector<std::uint32_t>{TransferProgress(total, total - 128 - 1024),
                                        TransferProgress(total, 2048),
                                        TransferProgress(total, 1024), 100}));
}

struct GapCase {
  const char* name;
  bool noGapSkip;
  std::uint32_t addressBase;
  std::size_t frames;  // of an image with 5 data blocks
  friend std::ostream& operator<<(std::ostream& os, const GapCase& c) { return os << c.name; }
};

class GapSkipTest : public XModemTest, public ::testing::WithParamInterface<GapCase> {};

// Fewer than 15 MiB left at the gap: the end byte follows at once.
TEST_P(GapSkipTest, ShortRestAtTheGap) {
  const GapCase& c = GetParam();
  AckAll();
  EXPECT_EQ(Download(Image(128 + 5 * 1024), false, c.noGapSkip, c.addressBase), RESULT_OK);
  EXPECT_EQ(peer_.frames().size(), c.frames);
  EXPECT_EQ(peer_.endBytes().size(), 1u);
  EXPECT_EQ(window_.progress().back(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Gap, GapSkipTest,
                         ::testing::Values(GapCase{"skipped", false, kBaseBeforeGap, 3},
                                           GapCase{"no_gap_skip", true, kBaseBeforeGap, 6},
                                           GapCase{"gap_never_met_exactly", false,
                                                   kBaseBeforeGap + 1, 6},
                                           GapCase{"base_zero_far_from_the_gap", false, 0, 6}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(XModemTest, NakOnTheBlockThatTriggeredTheSkipRepeatsItAndSkipsAgain) {
  const Bytes image = Image(128 + 2 * 1024 + kGapSize + 2 * 1024);
  Answer([](std::size_t index) { return Bytes{index == 2 ? NAK : ACK}; });
  EXPECT_EQ(Download(image, false, false, kBaseBeforeGap), RESULT_OK);
  ASSERT_EQ(peer_.frames().size(), 6u);
  EXPECT_EQ(peer_.frames()[3].bytes, peer_.frames()[2].bytes);
  EXPECT_EQ(peer_.frames()[4].payload(), Payload(image, 128 + 2 * 1024 + kGapSize, 1024));
  EXPECT_EQ(peer_.frames()[4].number(), 4);
}

struct ShortImageCase {
  const char* name;
  std::size_t size;
  friend std::ostream& operator<<(std::ostream& os, const ShortImageCase& c) {
    return os << c.name;
  }
};

class ShortImageTest : public XModemTest, public ::testing::WithParamInterface<ShortImageCase> {};

// An image no longer than its header goes out in block 1 alone; nothing is
// read beyond it and `remaining` never wraps into a huge transfer.
TEST_P(ShortImageTest, HeaderBlockAloneThenTheEndByte) {
  const Bytes image = Image(GetParam().size);
  Answer([](std::size_t index) { return Bytes{index == 0 ? NAK : ACK}; });
  EXPECT_EQ(Download(image), RESULT_OK);
  ASSERT_EQ(peer_.frames().size(), 2u);
  EXPECT_EQ(peer_.frames()[1].bytes, peer_.frames()[0].bytes);
  EXPECT_EQ(peer_.frames()[0].payload(), Payload(image, 0, image.size()));
  EXPECT_EQ(peer_.endBytes().size(), 1u);
  EXPECT_TRUE(window_.progress().empty());
}

INSTANTIATE_TEST_SUITE_P(Short, ShortImageTest,
                         ::testing::Values(ShortImageCase{"exactly_128", 128},
                                           ShortImageCase{"100_bytes", 100}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
