// Why a COM port of the machine prefix cannot be opened, found out the way a
// user would: where its dosdevices link leads, whether the device's owner,
// group, mode and access list let this user read and write it (judged as the
// kernel judges, with the remedy that works), which process holds the device,
// whether ModemManager is running and would probe it.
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

// The one cause line for a port or device (`described`) that leads to a real
// device in a build that carries the demo package, with what to build with.
std::string DemoPackageCause(const std::string& described);

// The cause line for a failed open of port `number`, from the errno value
// the open gave (EBUSY: held by another process; `exclusive`: the device was
// set for another process's exclusive use).
std::string OpenFailureCause(unsigned number, int error, bool exclusive = false);
// The same for `device`, named in the line as `described`.
std::string DeviceOpenFailureCause(const std::string& described, const std::string& device,
                                   int error, bool exclusive = false);

// Why this process may not read and write `device`, as the kernel decides it
// (the owner, the group, the mode, an access list, the process's groups), and
// the remedy that works: "" when it may.
std::string PermissionAdvice(const std::string& device);

// Who announces the ports this run: empty when system.reg is read as it
// stands (written by hand), else the handset's USB id and interfaces in
// words, for the cause of a port that did not appear.
void SetPortsAnnouncedBy(std::string usbHandset);

// The cause line when port discovery found no port under the key `keyName`
// ("DATA" or "MODEM"): what is wrong with the registry file when it was
// written by hand, what did not appear when the watcher writes it.
std::string MissingPortCause(const std::string& keyName);

struct DeviceHolder {
  int pid = 0;
  std::string name;     // the process's command name
  std::string command;  // its command line, arguments separated by spaces
};
// The processes that hold `device` open (as far as this user may see), found
// as fuser finds them: by the descriptor links under /proc.
std::vector<DeviceHolder> HoldersOf(const std::string& device);
// "process 812 (minicom -D /dev/ttyACM0)" for each holder but this process,
// joined by ", "; empty when none.
std::string OtherHoldersText(const std::string& device);

// The pid of a running ModemManager, 0 when none runs.
int ModemManagerPid();
// Whether udev marked the device to be left alone by ModemManager
// (ID_MM_DEVICE_IGNORE=1).
bool ModemManagerIgnores(const std::string& device);
// What else reaches for port `number`'s device, for the cause of a failed
// run: ModemManager probing it, another process holding it; "" when nothing.
std::string PortInterferenceNote(unsigned number);

// The udev rule line that gives the handset's two ports to the logged-in
// user, keeps ModemManager away from them and names them /dev/hv82tl-ifNN.
// The ids are lower-case hexadecimal, as sysfs shows them.
std::string UdevRuleLine(const std::string& vendor, const std::string& product,
                         const std::string& dataInterface, const std::string& modemInterface);

}  // namespace norvane::platform
