// Command headers for the loader: the frame that goes out when the loader
// asks, and the cleaned answer collected after it.
#include <gtest/gtest.h>

#include "protocol/command_header.h"
#include "protocol/download_command.h"
#include "tests/protocol/support/link_fixture.h"
#include "tests/protocol/support/wire_bytes.h"

namespace {

using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::Bytes;
using norvane::testing::kWriteMs;
using norvane::testing::ToBytes;
using Frame = norvane::testing::ScriptedPeer::Frame;

using namespace norvane::testing::wire;

Bytes FrameOf(std::string_view tag, bool reset) {
  const CommandHeader header = BuildCommandHeader(tag, reset);
  const BlockFrame frame = BuildBlockFrame(header.data(), 1, kHeaderBlockSize);
  return Bytes(frame.begin(), frame.end());
}

class DownLoadCommandTest : public norvane::testing::LinkFixture {};

TEST_F(DownLoadCommandTest, ResetHeaderWithoutAnswerEndsOnceSent) {
  peer_.SendAt(Now() + 500, {'C', NAK});
  DownLoadCommand command(window_.hwnd(), link_);
  EXPECT_EQ(command.Execute("SH", true, nullptr, nullptr), RESULT_OK);
  ASSERT_EQ(peer_.frames().size(), 1u);
  EXPECT_EQ(peer_.frames()[0].bytes, FrameOf("SH", true));
  EXPECT_EQ(peer_.written().size(), kBlockFrameSize);
}

TEST_F(DownLoadCommandTest, VersionAnswerIsCleanedAndEndsAtTheExpectedText) {
  peer_.SendAt(Now() + 10, {NAK});
  peer_.onFrame = [&](const Frame&, std::size_t) {
    Bytes answer{ACK};
    const Bytes text = ToBytes(std::string("HV82TL\0V 1", 10));
    answer.insert(answer.end(), text.begin(), text.end());
    answer.insert(answer.end(), {CAN, NAK, 0x01, 0x04, '.', '2', '>', '>'});
    peer_.SendAt(Now() + 700, {'>', 'x', 'y'});
    return answer;
  };
  DownLoadCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = ">>>";
  EXPECT_EQ(command.Execute("VER", false, &answer, &expected), RESULT_OK);
  EXPECT_EQ(peer_.frames()[0].bytes, FrameOf("VER", false));
  EXPECT_EQ(answer, "HV82TL V 1.2>>>");
}

TEST_F(DownLoadCommandTest, NoNakMeansATimeOutAndNothingSent) {
  const std::uint64_t start = Now();
  peer_.SendAt(start + 100, ToBytes("noise"));
  DownLoadCommand command(window_.hwnd(), link_);
  EXPECT_EQ(command.Execute("SH", true, nullptr, nullptr), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 100u + 30000u);
  EXPECT_TRUE(peer_.written().empty());
}

TEST_F(DownLoadCommandTest, AnswerWithoutTheExpectedTextTimesOutKeepingIt) {
  const std::uint64_t start = Now();
  peer_.SendAt(start + 10, {NAK});
  peer_.onFrame = [](const Frame&, std::size_t) { return ToBytes("partial>>"); };
  DownLoadCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = ">>>";
  EXPECT_EQ(command.Execute("VER", false, &answer, &expected), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 10u + kWriteMs + 30000u);
  EXPECT_EQ(answer, "partial>>");
}

TEST_F(DownLoadCommandTest, ALoaderThatGoesOnAskingForBlockOneIsNoAnswer) {
  // The header was lost on the way: the loader asks for block 1 again every
  // second; the exchange ends 30 s after the last answer byte all the same.
  const std::uint64_t start = Now();
  peer_.SendAt(start + 10, {NAK});
  peer_.onFrame = [](const Frame&, std::size_t) { return ToBytes("HV82"); };
  for (std::uint64_t t = 1000; t <= 120000; t += 1000) peer_.SendAt(start + 10 + t, {NAK, ACK});
  DownLoadCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = ">>>";
  EXPECT_EQ(command.Execute("VER", false, &answer, &expected), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 10u + kWriteMs + 30000u);
  EXPECT_EQ(answer, "HV82");
}

TEST_F(DownLoadCommandTest, NoiseThatNeverEndsInTheExpectedTextEndsTheExchange) {
  // A loader on a noisy line: noise with every NAK asking for block 1, for
  // ever. Five minutes after the header, bytes no longer keep it alive.
  const std::uint64_t start = Now();
  peer_.SendAt(start + 10, {NAK});
  for (std::uint64_t t = 1000; t <= 900000; t += 1000) peer_.SendAt(start + 10 + t, {'~', NAK});
  DownLoadCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = ">>>";
  EXPECT_EQ(command.Execute("VER", false, &answer, &expected), RESULT_TIMEOUT);
  // The last byte that counts is the last one within 300,000 ms of the
  // header, which went out when its write was done.
  const std::uint64_t lastCounting = (300000u + kWriteMs - 1) / 1000 * 1000;
  EXPECT_EQ(Now() - start, 10u + lastCounting + 30000u);
  clock_->Advance(900000);
}

}  // namespace
