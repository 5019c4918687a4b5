// The host's end of an in-process device (see in_process_peer.h).
//
// Under the VirtualClock the device is an Activity: busy from the moment the
// peer queues bytes for the host until the serial read thread has delivered
// them and come back to wait, so that time moves only once the host has what
// was sent at the present time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/clock/virtual_clock.h"
#include "platform/dev/device.h"
#include "platform/dev/in_process_peer.h"

namespace norvane::platform {

class InProcessDevice final : public Device, public HostChannel, public Activity {
 public:
  enum class OpenStatus { kOpened, kNotRegistered, kRefused };

  // Opens the device registered for port `portNumber`. kNotRegistered when
  // there is none (the name may still be a tty); kRefused when it is open
  // already or its peer refused.
  static std::unique_ptr<InProcessDevice> Open(unsigned portNumber, OpenStatus* status);

  ~InProcessDevice() override;

  // Device
  IoResult Read(std::uint8_t* data, std::size_t size) override;
  IoResult Write(const std::uint8_t* data, std::size_t size) override;
  std::size_t BytesWaiting() override;
  WaitResult WaitReadable() override;
  void Wake() override;
  bool Configure(const LineSettings& settings) override;
  bool SetDtr(bool raised) override;
  bool SetRts(bool raised) override;
  bool DtrRaised() override;
  bool Purge() override;
  void SetWriterHoldsDelivery(bool held) override;
  void Close() override;

  // HostChannel
  void SendToHost(const std::uint8_t* data, std::size_t size) override;
  void Hangup() override;

  // Activity
  bool Busy() override;

 private:
  InProcessDevice(unsigned portNumber, InProcessPeer* peer)
      : portNumber_(portNumber), peer_(peer) {}
  bool BusyLocked() const;
  void TellClockIfIdle(bool wasBusy);

  const unsigned portNumber_;
  InProcessPeer* peer_;
  VirtualClock* clock_ = nullptr;  // the clock this device is an activity of

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::uint8_t> toHost_;
  bool delivering_ = false;     // the read thread holds bytes it has not delivered
  bool hangupPending_ = false;  // a hang-up the read thread has not seen yet
  bool hungUp_ = false;
  bool woken_ = false;
  bool writerHolds_ = false;
  bool dtr_ = false;
  bool closed_ = false;
};

}  // namespace norvane::platform
