// The stand-in for the handset's USB driver: when the handset plugs in it
// names each port ("COM5") in value Port000 of the DATA or MODEM key of the
// machine's registry, and for a tty gives it a dosdevices/comN link; when the
// handset goes away (unplugged, or restarting) it removes both again. The
// writing is the platform's, shared with the watcher of real USB devices.
#pragma once

#include <string>

#include "platform/reg/port_announcer.h"
#include "sim/model/options.h"

namespace norvane::sim {

using platform::kFullDataKey;
using platform::kFullModemKey;
using platform::kPortValue;
using platform::kShortDataKey;
using platform::kShortModemKey;

class UsbDriver {
 public:
  UsbDriver(std::string prefix, RegistryKeys keys);

  // Makes the prefix and its dosdevices folder, checks they are writable.
  bool Prepare(std::string* error) { return announcer_.Prepare(error); }

  // `device`: the tty the link points to; empty for a port with no tty (the
  // in-process device), which gets no link.
  bool Announce(PortKind port, int number, const std::string& device, std::string* error);
  bool Withdraw(PortKind port, int number, std::string* error);

  const std::string& prefix() const { return announcer_.prefix(); }
  std::string registryPath() const { return announcer_.registryPath(); }
  std::string linkPath(int number) const { return announcer_.linkPath(number); }

 private:
  platform::PortAnnouncer announcer_;
};

}  // namespace norvane::sim
