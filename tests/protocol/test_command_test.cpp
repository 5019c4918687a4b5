// Text commands on the command line: what goes out, what the answer holds,
// and when the exchange is finished.
#include <gtest/gtest.h>

#include "protocol/test_command.h"
#include "tests/protocol/support/link_fixture.h"

namespace {

using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::Bytes;
using norvane::testing::kWriteMs;
using norvane::testing::ToBytes;

class TestCommandTest : public norvane::testing::LinkFixture {};

TEST_F(TestCommandTest, WithoutAnswerFinishedOnceSent) {
  const std::uint64_t start = Now();
  TestCommand command(window_.hwnd(), link_);
  EXPECT_EQ(command.Execute("hello\r\n", nullptr, nullptr), RESULT_OK);
  EXPECT_EQ(Now() - start, kWriteMs);
  EXPECT_EQ(peer_.text(), "hello\r\n");
}

TEST_F(TestCommandTest, ExpectedTextInPiecesFoundAtItsLastByte) {
  const std::uint64_t start = Now();
  peer_.onText = [&](const std::string&) {
    peer_.SendAt(start + 1000, ToBytes("reboot loader\r"));
    peer_.SendAt(start + 2000, ToBytes("\n"));
    peer_.SendAt(start + 3000, ToBytes(">tail"));
    return ToBytes("");
  };
  TestCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = "\r\n>";
  EXPECT_EQ(command.Execute("reboot loader\r\n", &answer, &expected), RESULT_OK);
  EXPECT_EQ(Now() - start, 3000u);
  // The echo in front is kept; the exchange stopped at the expected text.
  EXPECT_EQ(answer, "reboot loader\r\n>");
}

TEST_F(TestCommandTest, BytesFromBeforeTheCommandAreNotPartOfTheAnswer) {
  peer_.Send(ToBytes("stale\r\n>"));
  Settle();
  peer_.onText = [](const std::string&) { return ToBytes("ok\r\n>"); };
  TestCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = "\r\n>";
  EXPECT_EQ(command.Execute("x\r\n", &answer, &expected), RESULT_OK);
  EXPECT_EQ(answer, "ok\r\n>");
}

TEST_F(TestCommandTest, AnswerWithoutExpectedEndsByTimeOutKeepingTheBytes) {
  const std::uint64_t start = Now();
  peer_.onText = [&](const std::string&) {
    peer_.SendAt(start + 10000, ToBytes("late"));
    return ToBytes("early ");
  };
  TestCommand command(window_.hwnd(), link_);
  std::string answer;
  EXPECT_EQ(command.Execute("x\r\n", &answer, nullptr), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 10000u + 30000u);
  EXPECT_EQ(answer, "early late");
}

TEST_F(TestCommandTest, ChatterThatNeverHoldsTheExpectedTextEndsTheExchange) {
  // A command line that answers with noise every second, for ever. Five
  // minutes after the command went out, bytes no longer keep it alive.
  const std::uint64_t start = Now();
  for (std::uint64_t t = 1000; t <= 900000; t += 1000) peer_.SendAt(start + t, ToBytes("~"));
  TestCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = "\r\n>";
  EXPECT_EQ(command.Execute("sum\r\n", &answer, &expected), RESULT_TIMEOUT);
  // The command went out at 10 ms (its write's pause): the byte at 300,000 ms
  // is the last within the window.
  EXPECT_EQ(Now() - start, 300000u + 30000u);
  // Every byte up to the end is kept, those after the window too.
  EXPECT_EQ(answer, std::string(330, '~'));
  clock_->Advance(900000);
}

TEST_F(TestCommandTest, OneObjectRunsSeveralCommands) {
  peer_.onText = [](const std::string& text) {
    return ToBytes(text.ends_with("two\r\n") ? "2\r\n>" : "1\r\n>");
  };
  TestCommand command(window_.hwnd(), link_);
  const std::string expected = "\r\n>";
  std::string first, second;
  EXPECT_EQ(command.Execute("one\r\n", &first, &expected), RESULT_OK);
  EXPECT_EQ(command.Execute("two\r\n", &second, &expected), RESULT_OK);
  EXPECT_EQ(first, "1\r\n>");
  EXPECT_EQ(second, "2\r\n>");
  EXPECT_EQ(peer_.text(), "one\r\ntwo\r\n");
}

}  // namespace
