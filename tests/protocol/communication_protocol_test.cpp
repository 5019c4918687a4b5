// The wait loop of every exchange: its order of checks, the response timer
// counted from the last processed byte, the ways a run ends, and that it
// waits rather than spins when there is nothing to do.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "common/messages.h"
#include "platform/win/win.h"
#include "protocol/communication_protocol.h"
#include "protocol/test_command.h"
#include "tests/protocol/support/link_fixture.h"
#include "tests/support/slow_timer_window.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::Bytes;
using norvane::testing::ToBytes;

// An exchange whose steps the test scripts. Each processed byte restarts the
// response timer, as in every real exchange.
class Probe : public CommunicationProtocol {
 public:
  using CommunicationProtocol::CommunicationProtocol;

  std::function<bool(std::uint8_t)> onByte = [](std::uint8_t) { return true; };
  bool receiveFalseAtOnce = false;
  int sendSteps = 0;
  int receiveSteps = 0;

  ResultCode Execute() { return Run(); }
  void Start() { StartTimer(); }
  using CommunicationProtocol::Raise;

 private:
  bool SendStep() override {
    ++sendSteps;
    return true;
  }
  bool ReceiveStep() override {
    ++receiveSteps;
    if (receiveFalseAtOnce) return false;
    std::uint8_t byte = 0;
    while (TakeByte(&byte)) {
      CommunicationProtocol::ReceiveStep();
      if (!onByte(byte)) return false;
    }
    return true;
  }
};

class WaitLoopTest : public norvane::testing::LinkFixture {
 protected:
  // Pumps whatever is due now, as a page's own loop would after a run.
  void Pump() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
      platform::DispatchMessage(&msg);
    }
  }
};

TEST_F(WaitLoopTest, ReceiveStepEndingAtOnceSendsNothing) {
  Probe probe(window_.hwnd(), link_);
  probe.receiveFalseAtOnce = true;
  EXPECT_EQ(probe.Execute(), RESULT_OK);
  EXPECT_EQ(probe.sendSteps, 0);
  EXPECT_EQ(probe.receiveSteps, 1);
}

struct SilenceCase {
  const char* name;
  std::uint64_t lastByteAt;  // ms after the start; 0: no byte at all
  std::uint64_t endsAt;
  friend std::ostream& operator<<(std::ostream& os, const SilenceCase& c) { return os << c.name; }
};

class ResponseTimerTest : public WaitLoopTest, public ::testing::WithParamInterface<SilenceCase> {};

// The run ends exactly one period after the last processed byte.
TEST_P(ResponseTimerTest, EndsThirtySecondsAfterTheLastByte) {
  const SilenceCase& c = GetParam();
  const std::uint64_t start = Now();
  if (c.lastByteAt != 0) {
    for (std::uint64_t t = 29000; t <= c.lastByteAt; t += 29000) peer_.SendAt(start + t, {'x'});
  }
  Probe probe(window_.hwnd(), link_);
  EXPECT_EQ(probe.Execute(), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, c.endsAt);
  // The expiry ended the run; it never reached the window.
  EXPECT_TRUE(window_.timers().empty());
}

INSTANTIATE_TEST_SUITE_P(Silence, ResponseTimerTest,
                         ::testing::Values(SilenceCase{"silent_from_the_start", 0, 30000},
                                           SilenceCase{"byte_after_29_s", 29000, 59000},
                                           SilenceCase{"bytes_every_29_s", 29000 * 10,
                                                       29000 * 10 + 30000}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WaitLoopTest, SilentRunWaitsInsteadOfPolling) {
  const std::uint64_t waitsBefore = clock_->idle_waits();
  Probe probe(window_.hwnd(), link_);
  EXPECT_EQ(probe.Execute(), RESULT_TIMEOUT);
  // One idle wait takes the clock to the response timer; a loop that polled
  // would never let virtual time move at all.
  EXPECT_LE(clock_->idle_waits() - waitsBefore, 2u);
  EXPECT_LE(probe.sendSteps, 3);
}

TEST_F(WaitLoopTest, OtherTimersAreDispatchedAndTheRunGoesOn) {
  const std::uint64_t start = Now();
  platform::SetTimer(window_.hwnd(), common::TIMER_PAGE, 1000);
  peer_.SendAt(start + 5500, {'!'});
  Probe probe(window_.hwnd(), link_);
  probe.onByte = [](std::uint8_t b) { return b != '!'; };
  EXPECT_EQ(probe.Execute(), RESULT_OK);
  EXPECT_EQ(Now() - start, 5500u);
  EXPECT_EQ(window_.timers(), (std::vector<std::uint32_t>(5, common::TIMER_PAGE)));
  platform::KillTimer(window_.hwnd(), common::TIMER_PAGE);
}

TEST_F(WaitLoopTest, ATimerAlwaysDueAgainDoesNotStarveTheExchange) {
  // Each tick is due again before its handler is done: the queue never runs
  // empty, and still the bytes are taken and the exchange ends on its answer.
  testsupport::SlowTimerWindow slow;
  const std::uint64_t start = Now();
  peer_.onText = [&](const std::string&) {
    peer_.SendAt(start + 200, ToBytes("ok\r\n>"));
    return Bytes{};
  };
  TestCommand command(window_.hwnd(), link_);
  std::string answer;
  const std::string expected = "\r\n>";
  EXPECT_EQ(command.Execute("sum\r\n", &answer, &expected), RESULT_OK);
  EXPECT_EQ(answer, "ok\r\n>");
  EXPECT_LT(Now() - start, 300u);
  EXPECT_GT(slow.ticks, 0) << "the other window's timer still runs";
}

class AbortSource : public platform::TimedSource {
 public:
  AbortSource(platform::HWND target, std::uint64_t at) : target_(target), at_(at) {}
  std::uint64_t NextDue() override { return at_; }
  void Fire(std::uint64_t) override {
    at_ = platform::kForever;
    platform::PostMessage(target_, common::WMU_ABORT, 0, 0);
  }

 private:
  platform::HWND target_;
  std::uint64_t at_;
};

TEST_F(WaitLoopTest, AbortRequestEndsTheRunWithoutBeingDispatched) {
  const std::uint64_t start = Now();
  AbortSource abort(window_.hwnd(), start + 12000);
  clock_->AddTimedSource(&abort);
  Probe probe(window_.hwnd(), link_);
  EXPECT_EQ(probe.Execute(), RESULT_ABORTED);
  clock_->RemoveTimedSource(&abort);
  EXPECT_EQ(Now() - start, 12000u);
  EXPECT_TRUE(window_.Values(common::WMU_ABORT).empty());
}

TEST_F(WaitLoopTest, RaisedCodeEndsTheRunAndStopsTheTimer) {
  peer_.SendAt(Now() + 100, {'x'});
  Probe probe(window_.hwnd(), link_);
  probe.onByte = [](std::uint8_t) -> bool { Probe::Raise(RESULT_CANCELLED); };
  EXPECT_EQ(probe.Execute(), RESULT_CANCELLED);
  clock_->Advance(120000);
  Pump();
  EXPECT_TRUE(window_.timers().empty());
}

TEST_F(WaitLoopTest, BytesWaitingBeforeTheRunAreNeverSeen) {
  peer_.Send({'!'});
  Settle();
  Probe probe(window_.hwnd(), link_);
  probe.onByte = [](std::uint8_t b) { return b != '!'; };
  EXPECT_EQ(probe.Execute(), RESULT_TIMEOUT);
}

TEST_F(WaitLoopTest, DestructionStopsTheTimerOfAnObjectThatNeverRan) {
  {
    Probe probe(window_.hwnd(), link_);
    probe.Start();
  }
  clock_->Advance(60000);
  Pump();
  EXPECT_TRUE(window_.timers().empty());
}

}  // namespace
