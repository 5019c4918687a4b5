// The simulated handset behind two in-process devices, for tests under the
// virtual clock. The host's writes reach the model synchronously; its answers
// go back through the HostChannel (and so through the serial port's real read
// thread); the model's own timing (NAK polls, block latency, progress bytes,
// command answers, reboots) runs as a TimedSource of the clock. When a prefix
// is given, the USB-driver stand-in names the ports in its registry as the
// real driver does.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"
#include "sim/driver/usb_driver.h"
#include "sim/model/handset_model.h"

namespace norvane::sim {

// Where the ports are registered as devices: the platform's in-process device
// table, or a test's own.
class DeviceTable {
 public:
  virtual ~DeviceTable() = default;
  virtual void Register(const std::string& portName, platform::InProcessPeer* peer) = 0;
  virtual void Unregister(const std::string& portName) = 0;
};

// The platform's table (platform::RegisterInProcessDevice).
DeviceTable& PlatformDeviceTable();

class InProcessHandset final : public platform::TimedSource {
 public:
  // Powers the handset up at once. `prefix` empty: no registry is written.
  // The host must have closed the ports it opened before the handset goes:
  // a device still open calls its peer when it closes.
  InProcessHandset(HandsetOptions options, platform::VirtualClock& clock, DeviceTable& devices,
                   std::string prefix = {});
  ~InProcessHandset() override;
  InProcessHandset(const InProcessHandset&) = delete;
  InProcessHandset& operator=(const InProcessHandset&) = delete;

  std::uint64_t NextDue() override { return nextDue_.load(); }
  void Fire(std::uint64_t now) override;

  HandsetReport report() const;
  std::vector<std::uint8_t> ReadFlash(std::uint32_t address, std::size_t size) const;
  Sums sums() const;
  bool announced(PortKind port) const;
  bool portOpen(PortKind port) const;
  bool inLoader() const;
  // Failures of the driver stand-in (a registry that could not be written).
  std::vector<std::string> errors() const;

 private:
  class Port;

  // Runs `f` on the model from a call of the host (open, write, close).
  template <typename F>
  void WithModel(F&& f);
  void Perform(std::vector<HandsetOutput> outputs);
  Port* Current(PortKind port) const;

  mutable std::recursive_mutex mutex_;
  HandsetModel model_;
  platform::VirtualClock& clock_;
  DeviceTable& devices_;
  std::unique_ptr<UsbDriver> driver_;
  // Every announcement gets a fresh peer; a withdrawn one stays alive because
  // a host may still close the handle it opened on it.
  std::vector<std::unique_ptr<Port>> ports_;
  Port* current_[2] = {nullptr, nullptr};
  std::vector<std::string> errors_;
  // Inside a call of the host, ports are announced and withdrawn only on the
  // next Fire: the device layer may hold its own locks around the call.
  int hostCalls_ = 0;
  std::vector<HandsetOutput> deferred_;
  std::atomic<std::uint64_t> nextDue_{kNever};
};

}  // namespace norvane::sim
