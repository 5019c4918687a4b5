// What the handset's USB driver does in the machine's registry: names each of
// the handset's ports ("COM5") in value Port000 of its DATA or MODEM key and,
// for a tty, gives it a dosdevices/comN link; withdraws both again when the
// port goes away. Two drivers use it: the simulated handset's and the watcher
// of real USB devices.
#pragma once

#include <string>

namespace norvane::platform {

inline constexpr char kFullDataKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA";
inline constexpr char kFullModemKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM";
inline constexpr char kShortDataKey[] = "HKEY_LOCAL_MACHINE\\Enum\\R32\\DATA";
inline constexpr char kShortModemKey[] = "HKEY_LOCAL_MACHINE\\Enum\\R32\\MODEM";
inline constexpr char kPortValue[] = "Port000";

enum class AnnouncedPort { kData, kModem };
// Which of the two key forms the driver writes.
enum class AnnouncedKeys { kFull, kShort, kBoth };

class PortAnnouncer {
 public:
  PortAnnouncer(std::string prefix, AnnouncedKeys keys);

  // Makes the prefix and its dosdevices folder, checks they are writable.
  bool Prepare(std::string* error);

  // `device`: the tty the link points to; empty for a port with no tty (the
  // in-process device), which gets no link.
  bool Announce(AnnouncedPort port, int number, const std::string& device, std::string* error);
  bool Withdraw(AnnouncedPort port, int number, std::string* error);

  const std::string& prefix() const { return prefix_; }
  std::string registryPath() const { return prefix_ + "/system.reg"; }
  std::string linkPath(int number) const;

 private:
  std::string prefix_;
  AnnouncedKeys keys_;
};

}  // namespace norvane::platform
