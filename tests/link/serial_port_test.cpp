// The serial port over real pty pairs and over the in-process device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "link/serial_port.h"
#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"
#include "platform/win/error_codes.h"
#include "platform/win/win.h"
#include "tests/link/support.h"

namespace {

using namespace norvane::link;
using norvane::linktest::Bytes;
using norvane::linktest::ChunkCollector;
using norvane::linktest::PtyPair;
using norvane::linktest::TempPrefix;
using norvane::platform::GetLastError;
using norvane::platform::SetLastError;

// Opens a serial port through SerialOpen, moves bytes both ways and checks what reaches the
// callback, what the calls return and which last-error code they leave. The callback is a plain
// function without a context argument, so it reaches the running test's ChunkCollector through
// this global pointer. The pty fixtures check real tty behaviour, where timing and chunk sizes
// vary; the in-process fixture adds a virtual clock, so that exact chunk sizes and event orders
// can be checked. A port must be closed before its test ends, because its read thread may call
// back until then.
ChunkCollector* collector = nullptr;

void Collect(const std::uint8_t* data, std::uint32_t count) {
  // Runs on the port's read thread and reads the last-error value there, since the test's own
  // thread could not see it later.
  collector->Add(data, count, GetLastError());
}

SerialSettings LinkSettings(std::uint8_t port) {
  SerialSettings s;
  s.portNumber = port;
  s.baudRate = 9600;
  s.byteSize = 8;
  s.parity = 0;
  s.stopBits = 0;
  s.flowFlags = 0;
  return s;
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  // The i / 251 term keeps blocks from repeating: i * 7 alone has a period of 256, so offsets 0
  // and 4096 would both give 0. With it, offset 4096 gives 28672 + 16, which is 16 as a byte, and
  // a swapped or lost chunk shows up in the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Closes on another thread and reports whether that ended within a bound (a
// guard against a hang, not a measure of speed).
bool ClosesWithin(SerialPort* port, int ms) {
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    SerialClose(port);
    closed.store(true);
  });
  for (int waited = 0; waited < ms && !closed.load(); waited += 10) {
    norvane::linktest::PauseRealTime(10);
  }
  // Read before the join: join waits for the close however long it takes, and afterwards the flag
  // would be true even for a late one.
  const bool inTime = closed.load();
  closer.join();
  return inTime;
}

class SerialOverPty : public ::testing::Test {
 protected:
  // The collector is set before a test can open a port, as Collect uses the pointer without a null
  // check.
  void SetUp() override {
    collector = &chunks_;
    prefix_.LinkPort(3, pty_.slave());
  }
  void TearDown() override { collector = nullptr; }

  SerialPort* Open(SerialSettings settings) { return SerialOpen(&settings, Collect); }

  TempPrefix prefix_;
  PtyPair pty_;
  ChunkCollector chunks_;
};

// Port 12 covers the names above COM9, which Win32 opens only in the device namespace form.
TEST_F(SerialOverPty, OpensUnderThePlainNameAndTheDeviceNamespaceName) {
  PtyPair com12;
  prefix_.LinkPort(12, com12.slave());
  for (std::uint8_t port : {3, 12}) {
    SerialPort* opened = Open(LinkSettings(port));
    ASSERT_NE(opened, nullptr) << "COM" << int(port);
    SerialClose(opened);
  }
}

TEST_F(SerialOverPty, FailsWithCode2WhenNoNameOpens) {
  // Clearing the code first keeps a value left by an earlier call from passing the check.
  SetLastError(0);
  EXPECT_EQ(Open(LinkSettings(4)), nullptr);
  EXPECT_EQ(GetLastError(), SERIAL_ERR_OPEN);
  // COM4 failed because nothing is linked under that name; COM3 exists, and its second open fails
  // because the first handle is still held.
  SerialPort* first = Open(LinkSettings(3));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Open(LinkSettings(3)), nullptr) << "the port is not shared";
  EXPECT_EQ(GetLastError(), SERIAL_ERR_OPEN);
  SerialClose(first);
}

TEST_F(SerialOverPty, FailsWithCode3WhenTheReadThreadsWakeCannotBeMade) {
  // Room for exactly one more descriptor: the tty opens, the wake of its
  // read thread does not. The port is opened and closed once before: the
  // undefined-behaviour checker's type check of a call needs a descriptor of
  // its own the first time it meets a type, and none is left while the limit
  // holds.
  const SerialSettings settings = LinkSettings(3);
  SerialPort* warmUp = SerialOpen(&settings, Collect);
  ASSERT_NE(warmUp, nullptr);
  SerialClose(warmUp);
  // open returns the lowest free descriptor, so the probe tells which number the tty will get.
  // With probe 5 the limit becomes 6, which admits descriptor 5 and nothing above it.
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
  rlimit tight = previous;
  tight.rlim_cur = static_cast<rlim_t>(probe) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  SetLastError(0);
  SerialPort* port = SerialOpen(&settings, Collect);
  // Saved before setrlimit and the checks run, so that nothing in between can change it.
  const auto code = GetLastError();
  // Restored ahead of the checks, so that a failing one cannot leave the rest of the process short
  // of descriptors.
  setrlimit(RLIMIT_NOFILE, &previous);
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(code, SERIAL_ERR_SETUP);
  // Nothing stayed open: the descriptor is free and the port opens again.
  const int again = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Getting the same lowest number back shows that the failed open closed its tty.
  EXPECT_EQ(again, probe);
  close(again);
  SerialPort* reopened = Open(LinkSettings(3));
  ASSERT_NE(reopened, nullptr);
  SerialClose(reopened);
}

TEST_F(SerialOverPty, NeedsSettingsAndACallback) {
  SetLastError(0);
  const SerialSettings settings = LinkSettings(3);
  EXPECT_EQ(SerialOpen(&settings, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), SERIAL_ERR_PARAM);
  EXPECT_EQ(SerialOpen(nullptr, Collect), nullptr);
  EXPECT_EQ(GetLastError(), SERIAL_ERR_PARAM);
  // Nothing was opened: the port is free.
  SerialPort* port = Open(settings);
  EXPECT_NE(port, nullptr);
  SerialClose(port);
}

// The first four numbers go into the settings; the remaining fields are what termios must then
// report.
struct LineCase {
  const char* name;
  std::uint8_t byteSize, parity, stopBits, flowFlags;
  tcflag_t size;
  bool parityOn, twoStopBits, ctsRts;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class LineSettingsOverPty : public SerialOverPty, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineSettingsOverPty, ReadBackWithTcgetattr) {
  const LineCase& c = GetParam();
  SerialSettings settings = LinkSettings(3);
  settings.byteSize = c.byteSize;
  settings.parity = c.parity;
  settings.stopBits = c.stopBits;
  settings.flowFlags = c.flowFlags;
  SerialPort* port = Open(settings);
  ASSERT_NE(port, nullptr);
  // On a pty the master's termios calls reach the slave's line.
  termios t{};
  ASSERT_EQ(tcgetattr(pty_.master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, c.size);
  EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parityOn);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.ctsRts);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u)
      << "binary, no XON/XOFF";
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // With VMIN 1 and VTIME 0 a blocking read waits for at least one byte and has no timeout.
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  EXPECT_TRUE(port->handle->DtrRaised());
  SerialClose(port);
}

// Each row keeps 8 bits without parity, the one format a pty accepts. A stopBits value of 2 means
// two stop bits, as in a Win32 DCB. 0xFC sets bits 2 to 7 and leaves the two lowest clear, and the
// open must still succeed with RTS/CTS off.
INSTANTIATE_TEST_SUITE_P(
    Table, LineSettingsOverPty,
    ::testing::Values(LineCase{"Link8N1", 8, 0, 0, 0, CS8, false, false, false},
                      LineCase{"TwoStopBitsRtsCts", 8, 0, 2, FLOW_CTS_RTS, CS8, false, true, true},
                      LineCase{"OtherFlowBitsIgnored", 8, 0, 0, 0xFC, CS8, false, false, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SerialOverPty, ARefusedConfigurationLeavesThePlatformsCode) {
  SerialSettings settings = LinkSettings(3);
  // Not one of the fixed termios rates. The code expected here is the platform's own, not one of
  // the SERIAL_ERR values.
  settings.baudRate = 12345;
  EXPECT_EQ(Open(settings), nullptr);
  EXPECT_EQ(GetLastError(), norvane::platform::ERROR_INVALID_PARAMETER);
  // A pty is always 8 bits without parity: the read-back catches what the
  // driver did not apply.
  settings = LinkSettings(3);
  settings.byteSize = 7;
  settings.parity = 2;
  EXPECT_EQ(Open(settings), nullptr);
  EXPECT_EQ(GetLastError(), norvane::platform::ERROR_INVALID_PARAMETER);
  settings = LinkSettings(3);
  settings.flowFlags = FLOW_DSR_DTR;  // no DSR handshake on a Linux tty
  EXPECT_EQ(Open(settings), nullptr);
  EXPECT_EQ(GetLastError(), norvane::platform::ERROR_NOT_SUPPORTED);
  SerialPort* port = Open(LinkSettings(3));
  EXPECT_NE(port, nullptr) << "the refused opens left nothing open";
  SerialClose(port);
}

TEST_F(SerialOverPty, BytesWaitingBeforeTheOpenArePurged) {
  pty_.Write(norvane::linktest::ToBytes("stale"));
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  pty_.Write(norvane::linktest::ToBytes("fresh"));
  // Both words have five bytes, so a surviving "stale" would satisfy this wait and then fail the
  // comparison.
  ASSERT_TRUE(chunks_.WaitForBytes(5));
  EXPECT_EQ(chunks_.All(), norvane::linktest::ToBytes("fresh"));
  SerialClose(port);
}

TEST_F(SerialOverPty, DeliversEverythingInOrderInChunksOfAtMost4096) {
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  const Bytes sent = Pattern(20000);
  pty_.Write(sent);
  ASSERT_TRUE(chunks_.WaitForBytes(sent.size()));
  EXPECT_EQ(chunks_.All(), sent);
  // Only the upper bound is checked, as a pty may hand over its bytes in smaller pieces. 20000
  // bytes need at least five chunks.
  for (const auto& chunk : chunks_.chunks()) EXPECT_LE(chunk.bytes.size(), kSerialChunkSize);
  SerialClose(port);
}

TEST_F(SerialOverPty, AWriteIsTakenInPartWhenTheQueueFills) {
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  // 1 MiB, far more than a pty queues while nobody reads.
  const Bytes big = Pattern(1 << 20);
  SetLastError(0);
  const std::uint32_t taken = SerialWrite(port, big.data(), static_cast<std::uint32_t>(big.size()));
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, big.size());
  EXPECT_EQ(GetLastError(), 0u) << "a full queue is no failure";
  // The rest goes out as the other end reads.
  std::thread reader([&] { EXPECT_EQ(pty_.Read(big.size()), big); });
  SerialWriteAll(port, big.data() + taken, static_cast<std::uint32_t>(big.size() - taken));
  reader.join();
  SerialClose(port);
}

TEST_F(SerialOverPty, WriteAllGivesUpAfter1000AttemptsAndReturnsTheCount) {
  // Virtual time lets the pauses be counted exactly without waiting for them, and the clock is
  // installed before the port opens so that the port's waits use it.
  auto clock = std::make_shared<norvane::platform::VirtualClock>();
  norvane::platform::ScopedClock installed(clock);
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  const Bytes big = Pattern(1 << 20);  // the other end never reads
  // The full size comes back although most bytes were never taken, so the return value does not
  // tell a caller that everything was sent.
  EXPECT_EQ(SerialWriteAll(port, big.data(), static_cast<std::uint32_t>(big.size())), big.size());
  EXPECT_EQ(clock->Now(), 1000u * 10 + 10) << "1000 pauses after attempts, one more at the end";
  const std::uint64_t before = clock->Now();
  SerialWriteAll(port, big.data(), 0);
  EXPECT_EQ(clock->Now() - before, 10u) << "nothing to write: the closing pause alone";
  SerialClose(port);
}

TEST_F(SerialOverPty, CloseEndsTheWaitingReadThreadAndFreesThePort) {
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(ClosesWithin(port, 5000));
  // No data came, so the read thread was waiting when the close woke it; the close itself must not
  // be reported as a chunk.
  EXPECT_TRUE(chunks_.chunks().empty());
  port = Open(LinkSettings(3));
  EXPECT_NE(port, nullptr);
  SerialClose(port);
  SerialClose(nullptr);
}

TEST_F(SerialOverPty, AHangupEndsNothingAbruptlyAndNothingSpins) {
  SerialPort* port = Open(LinkSettings(3));
  ASSERT_NE(port, nullptr);
  pty_.Hangup();
  ASSERT_TRUE(chunks_.WaitForChunks(1));
  // Real time, long enough for a spinning read thread to pile up far more than two calls.
  norvane::linktest::PauseRealTime(300);
  const auto seen = chunks_.chunks();
  EXPECT_LE(seen.size(), 2u) << "a spinning read thread calls back without end";
  EXPECT_TRUE(seen.back().bytes.empty());
  EXPECT_EQ(seen.back().lastError, SERIAL_ERR_IO);
  // Clears this thread's code, so that the next check sees what SerialWrite sets.
  SetLastError(0);
  const std::uint8_t byte = 0x55;
  EXPECT_EQ(SerialWrite(port, &byte, 1), 0u);
  EXPECT_EQ(GetLastError(), SERIAL_ERR_IO);
  EXPECT_TRUE(ClosesWithin(port, 5000));
}

// A peer that can be told to send; remembers the DTR it saw.
class SerialPeer : public norvane::platform::InProcessPeer {
 public:
  // The channel is usable from here until OnHostClose, which resets it; a test may send or hang up
  // only while the port is open.
  bool OnHostOpen(norvane::platform::HostChannel& c) override {
    channel = &c;
    return true;
  }
  void OnHostClose() override {
    events.push_back("close");
    channel = nullptr;
  }
  void OnHostWrite(const std::uint8_t*, std::size_t) override {}
  void OnHostDtr(bool raised) override { events.push_back(raised ? "dtr+" : "dtr-"); }

  norvane::platform::HostChannel* channel = nullptr;
  std::vector<std::string> events;
};

class SerialInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    collector = &chunks_;
    norvane::platform::RegisterInProcessDevice("COM5", &peer_);
  }
  // The device holds a pointer to peer_, so it is unregistered before the fixture's members are
  // destroyed.
  void TearDown() override {
    norvane::platform::UnregisterInProcessDevice("COM5");
    collector = nullptr;
  }
  TempPrefix prefix_;
  std::shared_ptr<norvane::platform::VirtualClock> clock_ =
      std::make_shared<norvane::platform::VirtualClock>();
  // Declared after clock_, from which it is initialised; members are destroyed in reverse, so the
  // clock is uninstalled first.
  norvane::platform::ScopedClock installed_{clock_};
  SerialPeer peer_;
  ChunkCollector chunks_;
};

TEST_F(SerialInProcess, RaisesDtrAfterOpeningAndDropsItBeforeClosing) {
  const SerialSettings settings = LinkSettings(5);
  SerialPort* port = SerialOpen(&settings, Collect);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(peer_.events, (std::vector<std::string>{"dtr+"}));
  SerialClose(port);
  EXPECT_EQ(peer_.events, (std::vector<std::string>{"dtr+", "dtr-", "close"}));
}

TEST_F(SerialInProcess, HandsOnWhatWaitsInChunksOfAtMost4096) {
  const SerialSettings settings = LinkSettings(5);
  SerialPort* port = SerialOpen(&settings, Collect);
  ASSERT_NE(port, nullptr);
  const Bytes sent = Pattern(10000);
  peer_.channel->SendToHost(sent.data(), sent.size());
  clock_->WaitQuiescent();  // returns once the read thread has delivered all
  std::vector<std::size_t> sizes;
  for (const auto& chunk : chunks_.chunks()) sizes.push_back(chunk.bytes.size());
  // The peer sends all 10000 bytes in one call, so the split is exact: 4096 + 4096 + 1808.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808}));
  EXPECT_EQ(chunks_.All(), sent);
  SerialClose(port);
}

TEST_F(SerialInProcess, AHangupGivesOneEmptyChunkWithCode5) {
  const SerialSettings settings = LinkSettings(5);
  SerialPort* port = SerialOpen(&settings, Collect);
  ASSERT_NE(port, nullptr);
  peer_.channel->Hangup();
  clock_->WaitQuiescent();
  const auto seen = chunks_.chunks();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].bytes.empty());
  EXPECT_EQ(seen[0].lastError, SERIAL_ERR_IO);
  // A read thread that retried after the hangup would deliver a second chunk within this virtual
  // second.
  clock_->Advance(1000);
  EXPECT_EQ(chunks_.chunks().size(), 1u);
  SerialClose(port);
}

}  // namespace
