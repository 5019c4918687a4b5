// The link object over the in-process device, on the virtual clock, and its
// locks under two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/result_code.h"
#include "link/comm_link.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "tests/link/link_fixture.h"

namespace {

using namespace norvane;
using link::CommLink;
using linktest::Bytes;
using linktest::ToBytes;

// Drives a CommLink through opens, sends, receives and closes with a FarEnd behind COM5. The Link
// tests run on a virtual clock, so pauses and waits can be checked exactly; LinkUnderLoad takes
// the real clock and lets several threads meet in one link. Bytes enter the link from the far end
// or by a direct OnReceive and leave it by Receive. The trace log switch and receivingLink are
// global, so the fixtures set the switch before a test makes its link.
class Link : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    link::traceLogEnabled.store(false);
  }
  std::string ReceiveAll(CommLink& link) {
    // One call is enough to empty the link: the buffer is twice the 4096 bytes that a link keeps.
    std::uint8_t buffer[8192];
    const std::uint32_t n = link.Receive(buffer, sizeof buffer);
    return std::string(buffer, buffer + n);
  }
};

TEST_F(Link, AnAnswerToASendIsThereWhenSendReturns) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  far_.answer = ToBytes("\r\n>");
  const Bytes command = ToBytes("sum\r\n");
  // Read after the open, so that only the time the send takes is measured.
  const std::uint64_t before = clock_->Now();
  EXPECT_EQ(link.Send(command.data(), 5), 5u);
  EXPECT_EQ(clock_->Now() - before, 10u) << "the pause after every write";
  EXPECT_EQ(ReceiveAll(link), "\r\n>");
  // Bytes are handed out once; the first call took them away.
  EXPECT_EQ(ReceiveAll(link), "");
  link.Close();
}

// The far end speaks at a time of its own.
class LateAnswer : public platform::TimedSource {
 public:
  LateAnswer(linktest::FarEnd& far, std::uint64_t at) : far_(far), at_(at) {}
  // Once the answer is sent there is nothing left to wait for, so the source fires a single time.
  std::uint64_t NextDue() override { return sent_ ? platform::kForever : at_; }
  void Fire(std::uint64_t) override {
    // Set before the bytes go out, so a NextDue asked from then on no longer names this time.
    sent_ = true;
    far_.Send("NAK");
  }

 private:
  linktest::FarEnd& far_;
  std::uint64_t at_;
  bool sent_ = false;
};

TEST_F(Link, ArrivingBytesWakeTheWaitLoop) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  LateAnswer late(far_, 500);
  clock_->AddTimedSource(&late);
  // The argument is a time on the clock, not a span. Standing at 500 and not at 2000 afterwards
  // shows that the bytes ended the wait.
  EXPECT_TRUE(platform::WaitForWork(2000));
  EXPECT_EQ(clock_->Now(), 500u);
  EXPECT_EQ(ReceiveAll(link), "NAK");
  // The clock was given a pointer to a local, which must be taken back before the local goes.
  clock_->RemoveTimedSource(&late);
  link.Close();
}

TEST_F(Link, OpenEmptiesTheReceiveBuffer) {
  CommLink link;
  const Bytes old = ToBytes("left over");
  // Called directly on a link that is not open yet: the bytes are buffered all the same, which
  // gives Open something to discard.
  link.OnReceive(old.data(), 9);
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  EXPECT_EQ(ReceiveAll(link), "");
  link.OnReceive(old.data(), 4);
  link.ClearReceive();
  EXPECT_EQ(ReceiveAll(link), "");
  link.Close();
}

TEST_F(Link, AChunkBeyondTheBufferIsCut) {
  CommLink link;
  const Bytes big(5000, 0x41);
  // The first 4096 bytes fit and 904 are dropped; the chunk is not refused as a whole.
  link.OnReceive(big.data(), 5000);
  EXPECT_EQ(ReceiveAll(link).size(), 4096u);
}

TEST_F(Link, APortNumberBeyond255OpensNothing) {
  linktest::FarEnd com1;
  platform::RegisterInProcessDevice("COM1", &com1);
  CommLink link;
  // The low 8 bits are 0, 1 and 5. With devices behind both COM1 and COM5, a number cut to a byte
  // would open one of them and leave an event.
  for (std::uint32_t n : {256u, 257u, 0x10005u}) {
    EXPECT_EQ(link.Open(n, 9600), common::RESULT_PORT_OPEN_FAILED) << n;
  }
  EXPECT_TRUE(com1.events.empty()) << "COM1 and COM5 are not their low 8 bits' ports";
  EXPECT_TRUE(far_.events.empty());
  platform::UnregisterInProcessDevice("COM1");
}

TEST_F(Link, OpeningAnOpenLinkClosesItsPortFirst) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  // No Close in between: the link has to let go of the port itself, as a port is open to one
  // holder at a time.
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  link.Close();
  EXPECT_EQ(far_.events, (std::vector<std::string>{"open", "close", "open", "close"}));
}

TEST_F(Link, DestroyingALinkClosesAPortLeftOpen) {
  {
    CommLink link;
    // Constructing a link makes it the receiving one, open or not; its destructor must clear the
    // pointer or it would dangle.
    EXPECT_EQ(link::receivingLink.load(), &link);
    ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  }
  EXPECT_EQ(link::receivingLink.load(), nullptr);
  EXPECT_EQ(far_.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(Link, ClosingTwiceClosesOnce) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  EXPECT_EQ(link.Close(), common::RESULT_OK);
  EXPECT_EQ(link.Close(), common::RESULT_OK);
  EXPECT_EQ(far_.events, (std::vector<std::string>{"open", "close"}));
}

// The real clock, and a far end that keeps talking from a thread of its own
// while the user's thread sends, receives and closes: the read thread waits
// for the link's lock during sends and is joined with no lock held.
class LinkUnderLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetLinkState();
    // With the log on, the sends and the arriving chunks go through its writing too.
    link::traceLogEnabled.store(true);
    platform::RegisterInProcessDevice("COM5", &far_);
  }
  void TearDown() override {
    platform::UnregisterInProcessDevice("COM5");
    testsupport::ResetLinkState();
  }
  linktest::TempPrefix prefix_;
  linktest::FarEnd far_;
};

TEST_F(LinkUnderLoad, SendsReceivesAndClosesWhileBytesPourIn) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  far_.answer = ToBytes("ok");
  std::atomic<bool> stop{false};
  std::thread talker([&] {
    // Lengths run from 1 to 300 and start again, so small and large chunks alternate with the
    // sends: i = 299 gives 300 bytes, i = 300 gives 1.
    for (int i = 0; !stop.load(); ++i) far_.Send(std::string(1 + i % 300, 'a' + i % 26));
  });
  const Bytes command = ToBytes("at\r\n");
  std::size_t received = 0;
  for (int i = 0; i < 20; ++i) {
    link.Send(command.data(), 4);
    std::uint8_t buffer[4096];
    received += link.Receive(buffer, sizeof buffer);
  }
  // The read thread delivers at a time of its own: the sends may all be
  // over before the first chunk is in.
  const std::uint64_t deadline = platform::TheClock().Now() + 5000;
  // The deadline turns bytes that never arrive into a failed check below instead of a test that
  // hangs.
  while (received == 0 && platform::TheClock().Now() < deadline) {
    platform::WaitForWork(platform::TheClock().Now() + 10);
    std::uint8_t buffer[4096];
    received += link.Receive(buffer, sizeof buffer);
  }
  // Closed while the talker is still sending, since a deadlock between Close and the read thread
  // would show only then. The talker is stopped afterwards and joined before far_ can go.
  EXPECT_EQ(link.Close(), common::RESULT_OK);
  stop.store(true);
  talker.join();
  EXPECT_GT(received, 0u);
  // 20 sends of 4 bytes, each written once and whole.
  EXPECT_EQ(far_.written.size(), 80u);
}

}  // namespace
