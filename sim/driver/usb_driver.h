// The stand-in for the handset's USB driver: when the handset plugs in it
// names each port ("COM5") in value Port000 of the DATA or MODEM key of the
// machine's registry, and for a tty gives it a dosdevices/comN link; when the
// handset goes away (unplugged, or restarting) it removes both again.
#pragma once

#include <string>

#include "sim/model/options.h"

namespace norvane::sim {

inline constexpr char kFullDataKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA";
inline constexpr char kFullModemKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM";
inline constexpr char kShortDataKey[] = "HKEY_LOCAL_MACHINE\\Enum\\R32\\DATA";
inline constexpr char kShortModemKey[] = "HKEY_LOCAL_MACHINE\\Enum\\R32\\MODEM";
inline constexpr char kPortValue[] = "Port000";

class UsbDriver {
 public:
  UsbDriver(std::string prefix, RegistryKeys keys);

  // Makes the prefix and its dosdevices folder, checks they are writable.
  bool Prepare(std::string* error);

  // `device`: the tty the link points to; empty for a port with no tty (the
  // in-process device), which gets no link.
  bool Announce(PortKind port, int number, const std::string& device, std::string* error);
  bool Withdraw(PortKind port, int number, std::string* error);

  const std::string& prefix() const { return prefix_; }
  std::string registryPath() const { return prefix_ + "/system.reg"; }
  std::string linkPath(int number) const;

 private:
  std::string prefix_;
  RegistryKeys keys_;
};

}  // namespace norvane::sim
