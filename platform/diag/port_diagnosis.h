// Why a COM port of the machine prefix cannot be opened, found out the way a
// user would: where its dosdevices link leads, the device's owner group and
// whether the user is in it, which process holds the device, whether
// ModemManager is running and would probe it.
#pragma once

#include <string>
#include <vector>

namespace norvane::platform {

// A build whose package is the synthetic demo package talks only to simulated
// handsets: pseudo-terminals and in-process devices. While this is on, a port
// that leads to any other device is refused.
void RestrictToSimulatedHandsets(bool on);
bool RestrictedToSimulatedHandsets();

// True when `path` is (or leads to) a pseudo-terminal's slave device.
bool IsPseudoTerminal(const std::string& path);

// "COM5 (dosdevices/com5 -> /dev/ttyACM0)": the port with where it leads.
std::string DescribePort(unsigned number);

// The cause line for a port that leads to a real device in a build that
// carries the demo package.
std::string DemoPackageCause(unsigned number);

// The cause line for a failed open of port `number`, from the errno value
// the open gave (EBUSY: held by another process).
std::string OpenFailureCause(unsigned number, int error);
// The same for `device`, named in the line as `described`.
std::string DeviceOpenFailureCause(const std::string& described, const std::string& device,
                                   int error);

// The cause line when port discovery found no port under the key `keyName`
// ("DATA" or "MODEM").
std::string MissingPortCause(const std::string& keyName);

struct DeviceHolder {
  int pid = 0;
  std::string name;  // the process's command name
};
// The processes that hold `device` open (as far as this user may see).
std::vector<DeviceHolder> HoldersOf(const std::string& device);

// The pid of a running ModemManager, 0 when none runs.
int ModemManagerPid();
// Whether udev marked the device to be left alone by ModemManager
// (ID_MM_DEVICE_IGNORE=1).
bool ModemManagerIgnores(const std::string& device);

}  // namespace norvane::platform
