// The link read on the user's own thread (as an exchange reads it), over a
// real pty pair on the real clock: the read thread stands aside meanwhile,
// nothing is lost or reordered when reading changes hands, and a hung-up line
// stops being watched.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>

#include "link/comm_link.h"
#include "link/trace_log_switch.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "protocol/result_code.h"
#include "tests/link/support.h"

namespace {

using namespace norvane;
using link::CommLink;
using linktest::ToBytes;

constexpr std::uint32_t kPort = 7;
// A bound on every wait, so that a fault fails the test instead of hanging it.
constexpr std::uint64_t kPatienceMs = 5000;

class DirectReceive : public ::testing::Test {
 protected:
  void SetUp() override {
    link::traceLogEnabled.store(false);
    prefix_.LinkPort(kPort, pty_.slave());
    ASSERT_EQ(link_.Open(kPort, 9600), protocol::RESULT_OK);
  }
  void TearDown() override { link_.Close(); }

  // Waits as an exchange does until `size` bytes have arrived, or the bound
  // passed; what arrived.
  std::string ReceiveDirectly(std::size_t size) {
    std::string got;
    const std::uint64_t deadline = platform::TheClock().Now() + kPatienceMs;
    while (got.size() < size && platform::TheClock().Now() < deadline) {
      std::uint8_t byte = 0;
      if (link_.Receive(&byte, 1) == 1) {
        got.push_back(static_cast<char>(byte));
        continue;
      }
      WaitAsAnExchange(deadline);
    }
    return got;
  }

  void WaitAsAnExchange(std::uint64_t deadline) {
    short revents = 0;
    platform::WaitForWorkOrReadable(deadline, link_.WatchedHandle(), &revents);
    link_.NoteWatchedEvents(revents);
  }

  // Waits, as between two exchanges, until the read thread has queued `size`
  // bytes; what arrived.
  std::string ReceiveFromTheReadThread(std::size_t size) {
    std::string got;
    const std::uint64_t deadline = platform::TheClock().Now() + kPatienceMs;
    while (got.size() < size && platform::TheClock().Now() < deadline) {
      std::uint8_t buffer[64];
      const std::uint32_t n = link_.Receive(buffer, sizeof buffer);
      got.append(buffer, buffer + n);
      if (n == 0) platform::WaitForWork(platform::TheClock().Now() + 10);
    }
    return got;
  }

  linktest::TempPrefix prefix_;
  linktest::PtyPair pty_;
  CommLink link_;
};

TEST_F(DirectReceive, TheUsersThreadReadsAndTheReadThreadTakesOverAgainAfter) {
  ASSERT_TRUE(link_.BeginDirectReceive());
  ASSERT_GE(link_.WatchedHandle(), 0) << "a tty on the real clock can be read directly";
  EXPECT_FALSE(link_.BeginDirectReceive()) << "taken already: an inner exchange ends nothing";
  pty_.Write(ToBytes("ACK"));
  EXPECT_EQ(ReceiveDirectly(3), "ACK");
  link_.EndDirectReceive();
  EXPECT_EQ(link_.WatchedHandle(), -1);
  pty_.Write(ToBytes("NAK"));
  EXPECT_EQ(ReceiveFromTheReadThread(3), "NAK") << "the read thread waits for bytes again";
}

TEST_F(DirectReceive, BytesThatCameWhileNobodyReadWaitForTheNextReader) {
  // Bytes that arrive just as reading changes hands stay in the tty for
  // whichever side reads next, in order.
  for (int round = 0; round < 50; ++round) {
    const std::string first = "a" + std::to_string(round);
    const std::string second = "b" + std::to_string(round);
    pty_.Write(ToBytes(first));
    link_.BeginDirectReceive();
    pty_.Write(ToBytes(second));
    const std::string got = ReceiveDirectly(first.size() + second.size());
    link_.EndDirectReceive();
    ASSERT_EQ(got, first + second) << "round " << round;
  }
}

TEST_F(DirectReceive, ClearingDropsWhatTheTtyHolds) {
  link_.BeginDirectReceive();
  pty_.Write(ToBytes("stale"));
  // Until the tty reports it readable: the bytes are in the port's queue,
  // not yet in the link's.
  pollfd p{link_.WatchedHandle(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, static_cast<int>(kPatienceMs)), 1);
  link_.ClearReceive();
  pty_.Write(ToBytes("fresh"));
  EXPECT_EQ(ReceiveDirectly(5), "fresh");
  link_.EndDirectReceive();
}

TEST_F(DirectReceive, AHungUpLineIsNoLongerWatched) {
  link_.BeginDirectReceive();
  pty_.Hangup();
  // The wait sees the hang-up, unless the read thread (still in its last
  // wait when reading changed hands) saw it first.
  const std::uint64_t deadline = platform::TheClock().Now() + kPatienceMs;
  while (link_.WatchedHandle() >= 0 && platform::TheClock().Now() < deadline) {
    WaitAsAnExchange(deadline);
  }
  // A hung-up tty is always ready: watching it would turn every wait into a
  // spin until the response timer ran out.
  EXPECT_EQ(link_.WatchedHandle(), -1);
  std::uint8_t byte = 0;
  EXPECT_EQ(link_.Receive(&byte, 1), 0u);
  link_.EndDirectReceive();
}

TEST(DirectReceiveWithoutPort, ChangesNothing) {
  CommLink link;
  link.BeginDirectReceive();
  EXPECT_EQ(link.WatchedHandle(), -1);
  std::uint8_t byte = 0;
  EXPECT_EQ(link.Receive(&byte, 1), 0u);
  link.EndDirectReceive();
}

}  // namespace
