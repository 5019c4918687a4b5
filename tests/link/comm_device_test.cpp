// Opening communication ports by name: ttys behind dosdevices and in-process
// devices, the plain and the device-namespace names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/dev/comm_device.h"
#include "platform/dev/in_process_peer.h"
#include "platform/win/error_codes.h"
#include "platform/win/win.h"
#include "tests/link/support.h"

namespace {

using namespace norvane::platform;
using norvane::linktest::Bytes;
using norvane::linktest::PtyPair;
using norvane::linktest::TempPrefix;

// Opens ports by name, holds the devices that come back to one contract, and then checks what a
// single kind does alone. PortNames runs a table of names against linked ptys; DeviceContract runs
// the same tests over a pty and an in-process device, each behind a FarEnd, so that a test does
// not know which it has. In-process devices are found by a registered name, so whoever registers
// COM5 also takes it off again. A far end must stand before the open, and it can send from an
// in-process device only while the host has it open.
struct NameCase {
  const char* name;
  bool opens;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class PortNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    // Both a one-digit and a two-digit port exist, so when plain COM12 fails it is the form of the
    // name that is refused, not a port that is missing.
    prefix_.LinkPort(3, com3_.slave());
    prefix_.LinkPort(12, com12_.slave());
  }
  TempPrefix prefix_;
  PtyPair com3_;
  PtyPair com12_;
};

TEST_P(PortNames, OpenAsOnWindows) {
  // Clears the code an earlier call may have left, which could otherwise satisfy the check below.
  SetLastError(0);
  auto device = OpenCommDevice(GetParam().name);
  EXPECT_EQ(device != nullptr, GetParam().opens);
  if (!GetParam().opens) {
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

// COM3 and COM12 are linked and COM4 is not. Case does not matter, but a two-digit number opens
// only by its device-namespace name. A leading zero, a trailing letter or a missing number is
// refused although COM3 is there, with the same error as an absent port.
INSTANTIATE_TEST_SUITE_P(Table, PortNames,
                         ::testing::Values(NameCase{"COM3", true}, NameCase{"\\\\.\\COM3", true},
                                           NameCase{"com3", true}, NameCase{"COM12", false},
                                           NameCase{"\\\\.\\COM12", true},
                                           NameCase{"\\\\.\\com12", true}, NameCase{"COM4", false},
                                           NameCase{"COM03", false}, NameCase{"COM0", false},
                                           NameCase{"COM3x", false}, NameCase{"LPT1", false},
                                           NameCase{"\\\\?\\COM3", false}, NameCase{"COM", false}));

// A peer that records what the host does and can refuse the open.
class RecordingPeer : public InProcessPeer {
 public:
  // Recorded before the answer is given, so a refused open shows in the events as well.
  bool OnHostOpen(HostChannel& host) override {
    events.push_back("open");
    channel = &host;
    return acceptOpen;
  }
  void OnHostClose() override {
    events.push_back("close");
    channel = nullptr;
  }
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override {
    written.insert(written.end(), data, data + size);
    if (echo && channel != nullptr) channel->SendToHost(data, size);
  }
  void OnHostDtr(bool raised) override { events.push_back(raised ? "dtr+" : "dtr-"); }

  bool acceptOpen = true;
  bool echo = false;
  // Not owned. Null until the host opens the device and again after it closes it, so a test must
  // open before it sends or hangs up through it.
  HostChannel* channel = nullptr;
  std::vector<std::string> events;
  Bytes written;
};

// The contract of an open serial device, run over both kinds behind COM5: a
// tty (a pty, as a USB serial device appears) and an in-process device. The
// far end is what the test holds.
class FarEnd {
 public:
  // The fixture deletes far ends through this type, so the derived destructors, one of which
  // unregisters COM5, depend on this being virtual.
  virtual ~FarEnd() = default;
  virtual void Send(const Bytes& bytes) = 0;      // to the host
  virtual Bytes Received(std::size_t count) = 0;  // what the host wrote
  virtual void Hangup() = 0;
};

class PtyFarEnd final : public FarEnd {
 public:
  PtyFarEnd() { prefix_.LinkPort(5, pty_.slave()); }
  void Send(const Bytes& bytes) override { pty_.Write(bytes); }
  Bytes Received(std::size_t count) override { return pty_.Read(count); }
  void Hangup() override { pty_.Hangup(); }

 private:
  TempPrefix prefix_;
  PtyPair pty_;
};

class InProcessFarEnd final : public FarEnd {
 public:
  InProcessFarEnd() { RegisterInProcessDevice("COM5", &peer_); }
  // The body runs before the members are destroyed, so the name is gone while peer_ still exists.
  ~InProcessFarEnd() override { UnregisterInProcessDevice("COM5"); }
  void Send(const Bytes& bytes) override { peer_.channel->SendToHost(bytes.data(), bytes.size()); }
  // Returns the first bytes written since the start and does not use them up. When fewer than
  // count have come, min keeps the range inside the vector and the caller's comparison fails
  // instead.
  Bytes Received(std::size_t count) override {
    return Bytes(
        peer_.written.begin(),
        peer_.written.begin() + static_cast<std::ptrdiff_t>(std::min(count, peer_.written.size())));
  }
  void Hangup() override { peer_.channel->Hangup(); }

 private:
  TempPrefix prefix_;  // an empty prefix: no tty can answer instead
  RecordingPeer peer_;
};

struct DeviceKind {
  const char* name;
  // A factory and not a far end, so that each test gets a fresh one and none exists before its
  // SetUp.
  std::function<std::unique_ptr<FarEnd>()> make;
  friend void PrintTo(const DeviceKind& k, std::ostream* os) { *os << k.name; }
};

class DeviceContract : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override { far_ = GetParam().make(); }
  // A refused open comes back as null for the test to judge; only a device that did open is given
  // its wake and its line settings.
  std::unique_ptr<Device> Open(const char* name = "COM5") {
    auto device = OpenCommDevice(name);
    if (device != nullptr) {  // as the serial port opens it
      EXPECT_TRUE(device->MakeWake());
      EXPECT_TRUE(device->Configure(LineSettings{}));
    }
    return device;
  }
  std::unique_ptr<FarEnd> far_;
};

TEST_P(DeviceContract, OpensUnderEitherNameOneAtATime) {
  auto first = Open();
  ASSERT_NE(first, nullptr);
  // The other spelling of the name is refused too, so the port itself is what is held. The error
  // tells a port in use from one that does not exist.
  EXPECT_EQ(OpenCommDevice("\\\\.\\COM5"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  first->Close();
  // The first object still exists here, so it is Close and not the destructor that frees the port.
  EXPECT_NE(Open("\\\\.\\COM5"), nullptr) << "free again once closed";
}

TEST_P(DeviceContract, WritesReachTheFarEndAndItsBytesTheReader) {
  auto device = Open();
  ASSERT_NE(device, nullptr);
  const Bytes hello = norvane::linktest::ToBytes("hello");
  EXPECT_EQ(device->Write(hello.data(), hello.size()).count, 5u);
  EXPECT_EQ(far_->Received(5), hello);
  far_->Send(Bytes(hello.begin(), hello.begin() + 3));
  EXPECT_EQ(device->WaitReadable(), WaitResult::kReadable);
  EXPECT_EQ(device->BytesWaiting(), 3u);
  std::uint8_t buffer[8];
  // Three bytes wait and the buffer holds eight: the read returns with the three and does not wait
  // for more.
  const IoResult r = device->Read(buffer, sizeof buffer);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(Bytes(buffer, buffer + r.count), Bytes(hello.begin(), hello.begin() + 3));
  // The read has emptied the queue, so only the wake can end the next wait.
  device->Wake();
  EXPECT_EQ(device->WaitReadable(), WaitResult::kWoken);
}

TEST_P(DeviceContract, AnEmptyQueueIsNoHangupAndAHangupFailsTheRead) {
  // A read after a wake-up that found the queue empty again is no failure;
  // only the other end going away hangs up.
  auto device = Open();
  ASSERT_NE(device, nullptr);
  std::uint8_t buffer[16];
  // A count of 0 with ok set means an empty queue; a hangup is told by ok being false.
  const IoResult empty = device->Read(buffer, sizeof buffer);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.count, 0u);
  far_->Hangup();
  // A hangup ends the wait as if bytes had come, which sends the reader to the read that fails.
  EXPECT_EQ(device->WaitReadable(), WaitResult::kReadable);
  EXPECT_FALSE(device->Read(buffer, sizeof buffer).ok);
  const std::uint8_t byte = 1;
  EXPECT_FALSE(device->Write(&byte, 1).ok);
  // Once hung up, a wait waits for the wake alone.
  device->Wake();
  // If the hangup went on counting as readable, a loop of wait and read would spin without rest.
  EXPECT_EQ(device->WaitReadable(), WaitResult::kWoken);
}

INSTANTIATE_TEST_SUITE_P(
    BothDevices, DeviceContract,
    ::testing::Values(DeviceKind{"tty", [] { return std::unique_ptr<FarEnd>(new PtyFarEnd); }},
                      DeviceKind{"in_process",
                                 [] { return std::unique_ptr<FarEnd>(new InProcessFarEnd); }}),
    [](const auto& kind) { return std::string(kind.param.name); });

TEST(TtyDevice, OpensOnlyTtys) {
  TempPrefix prefix;
  prefix.Make();
  norvane::linktest::WriteWholeFile(prefix.base() + "/plain", "not a device");
  // COM6 leads to an ordinary file and COM7 to a path that does not exist. Both must look like a
  // port that is not there.
  prefix.LinkPort(6, prefix.base() + "/plain");
  prefix.LinkPort(7, prefix.base() + "/nothing-here");
  EXPECT_EQ(OpenCommDevice("COM6"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenCommDevice("COM7"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override { RegisterInProcessDevice("COM5", &peer_); }
  // Runs after the test body, whose device is destroyed by then, and before peer_ goes.
  void TearDown() override { UnregisterInProcessDevice("COM5"); }
  TempPrefix prefix_;  // an empty prefix: no tty can answer instead
  RecordingPeer peer_;
};

TEST_F(InProcess, ThePeerSeesEachOpenAndClose) {
  auto device = OpenCommDevice("COM5");
  ASSERT_NE(device, nullptr);
  device->Close();
  // The second device is open before the assignment destroys the first. The first was closed
  // already, so its destructor must not report another close.
  device = OpenCommDevice("\\\\.\\COM5");
  ASSERT_NE(device, nullptr);
  // No Close this time: destroying an open device has to close it.
  device.reset();
  EXPECT_EQ(peer_.events, (std::vector<std::string>{"open", "close", "open", "close"}));
}

TEST_F(InProcess, APeerMayRefuseTheOpen) {
  peer_.acceptOpen = false;
  EXPECT_EQ(OpenCommDevice("COM5"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(peer_.events, (std::vector<std::string>{"open"})) << "no close without an open";
  peer_.acceptOpen = true;
  // The refused attempt must not leave the port held, or this open would be denied as well.
  EXPECT_NE(OpenCommDevice("COM5"), nullptr);
}

TEST_F(InProcess, WhatWasQueuedIsLostInAHangup) {
  auto device = OpenCommDevice("COM5");
  ASSERT_NE(device, nullptr);
  const std::uint8_t byte = 1;
  // This byte is in the queue before the hangup, yet the read below fails instead of handing it
  // over.
  peer_.channel->SendToHost(&byte, 1);
  peer_.channel->Hangup();
  EXPECT_EQ(device->WaitReadable(), WaitResult::kReadable);
  std::uint8_t buffer[4];
  EXPECT_FALSE(device->Read(buffer, sizeof buffer).ok);
}

TEST_F(InProcess, HoldsBackTheVirtualClockUntilDelivered) {
  auto clock = std::make_shared<VirtualClock>();
  // Installed before the device is opened, and declared before it, so the device is destroyed
  // while this clock is still in place.
  ScopedClock installed(clock);
  auto device = OpenCommDevice("COM5");
  ASSERT_NE(device, nullptr);
  // Device does not offer Busy itself; the in-process device must also be an Activity. The pointer
  // is not owned and is good only as long as the device.
  auto* activity = dynamic_cast<Activity*>(device.get());
  ASSERT_NE(activity, nullptr);
  EXPECT_FALSE(activity->Busy());
  const std::uint8_t byte = 7;
  peer_.channel->SendToHost(&byte, 1);
  EXPECT_TRUE(activity->Busy());
  EXPECT_EQ(device->WaitReadable(), WaitResult::kReadable);
  std::uint8_t got = 0;
  device->Read(&got, 1);
  // The queue is empty now, but the reader still has the byte in hand; were the device idle here,
  // virtual time could run on before the byte is passed along.
  EXPECT_TRUE(activity->Busy()) << "read, but not yet delivered";
  // While the writer holds what delivery needs, time must not wait for it.
  device->SetWriterHoldsDelivery(true);
  // The byte is still undelivered; only the flag makes the device count as idle.
  EXPECT_FALSE(activity->Busy());
  device->SetWriterHoldsDelivery(false);
  // Without the wake the next wait would block on the empty queue. Going back to wait is what
  // tells the device that the byte was delivered.
  device->Wake();  // back to wait: delivered
  device->WaitReadable();
  EXPECT_FALSE(activity->Busy());
  device->Close();
}

}  // namespace
