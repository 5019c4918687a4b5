// The USB serial devices as the kernel lays them out: each tty in
// class/tty/NAME under the sysfs root whose `device` link leads to a USB
// interface (its bInterfaceNumber), whose parent, the USB device, holds
// idVendor and idProduct; the tty's device node is NAME under the device root.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane::platform {

struct UsbSerialDevice {
  std::string name;  // the tty's name, "ttyACM0"
  std::string node;  // its device node, "/dev/ttyACM0"
  bool nodePresent = false;
  std::string usbDevice;  // the USB device's sysfs folder: the same while it stays plugged in
  std::string vendor;     // four lower-case hexadecimal digits
  std::string product;
  std::string interface;  // two lower-case hexadecimal digits
};

// The roots: $NORVANE_SYSFS_ROOT, else /sys; $NORVANE_DEV_ROOT, else /dev.
std::string SysfsRoot();
std::string DevRoot();

// Every tty under `sysfsRoot` that hangs off a USB interface, sorted by name.
std::vector<UsbSerialDevice> ListUsbSerialDevices(const std::string& sysfsRoot,
                                                  const std::string& devRoot);

// Which USB device is the handset and which of its interfaces carry the data
// and the modem port.
struct UsbHandsetIds {
  std::string vendor;  // empty: no id, the watcher stays off
  std::string product;
  std::string dataInterface;
  std::string modemInterface;

  bool known() const { return !vendor.empty(); }
  bool Matches(const UsbSerialDevice& device) const {
    return known() && device.vendor == vendor && device.product == product;
  }
};

// The ids from `id` ("VVVV:PPPP" or empty) and the two interfaces (two hex
// digits each); nothing, with the reason, when one is malformed.
std::optional<UsbHandsetIds> ParseUsbHandsetIds(const std::string& id,
                                                const std::string& dataInterface,
                                                const std::string& modemInterface,
                                                std::string* error);

// The build's ids, each overridden by its environment variable when set:
// NORVANE_USB_ID, NORVANE_USB_DATA_INTERFACE, NORVANE_USB_MODEM_INTERFACE.
std::optional<UsbHandsetIds> UsbHandsetIdsFromEnvironment(const std::string& id,
                                                          const std::string& dataInterface,
                                                          const std::string& modemInterface,
                                                          std::string* error);

}  // namespace norvane::platform
