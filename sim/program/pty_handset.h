// The handset model on real ptys with the real clock: hv82tl-sim's engine.
// Each announcement of a port makes a fresh pty pair and links it under
// dosdevices; each withdrawal closes the master, so that a host still
// holding the old slave sees the hang-up that an unplugged USB device gives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "sim/driver/usb_driver.h"
#include "sim/model/handset_model.h"
#include "sim/program/pty_port.h"

namespace norvane::sim {

class PtyHandset {
 public:
  // `scale`: clock ticks per real millisecond (NORVANE_TIME_SCALE).
  PtyHandset(HandsetOptions options, UsbDriver& driver, platform::Clock& clock, double scale,
             bool exitAfterFinalize);
  ~PtyHandset();

  // Powers the handset up and registers its ports.
  bool Start(std::string* error);
  // Waits a little (at most `maxWaitMs` of real time) for the host and does
  // whatever is due. False on a failure that ends the simulator.
  bool Pass(int maxWaitMs, std::string* error);
  // The version-up is over (finalised and the host let go), or the handset
  // was unplugged: nothing more will happen.
  bool finished();
  // Unregisters every port that is still announced.
  void Stop();

  const HandsetReport& report() const { return model_.report(); }
  bool announced(PortKind port) const { return model_.announced(port); }

 private:
  static std::size_t Slot(PortKind port) { return port == PortKind::kData ? 0 : 1; }
  bool Perform(std::string* error);
  // Notes the ports a host opened since the last look, a few real
  // milliseconds ago; the ports a host holds are watched by poll.
  void LookForHosts(std::uint64_t now);
  void HostLeft(PortKind port, std::uint64_t now);
  std::uint64_t LookInterval() const;

  HandsetModel model_;
  UsbDriver& driver_;
  platform::Clock& clock_;
  const double scale_;
  const bool exitAfterFinalize_;
  std::array<std::unique_ptr<PtyPort>, 2> ptys_;
  std::array<bool, 2> attached_{};
  std::uint64_t nextLook_ = 0;
  std::uint64_t finalizedAt_ = 0;
  bool finalizedSeen_ = false;
};

}  // namespace norvane::sim
