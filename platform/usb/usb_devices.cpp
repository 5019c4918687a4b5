/*
 * Finds the serial ports that belong to USB devices by walking sysfs, and checks the settings that
 * say which device and interfaces are the handset's. Both sides turn their hexadecimal ids into
 * lower case, so that UsbHandsetIds::Matches and other callers can compare them as plain strings.
 * The scan skips entries it cannot use, while the parser stops at the first malformed value and
 * reports it.
 */
#include "platform/usb/usb_devices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace norvane::platform {
namespace {

// A variable that is set but empty counts as unset here, unlike in UsbHandsetIdsFromEnvironment.
std::string EnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// Links must be resolved before Parent is used, because Parent only cuts the text of a path and
// would otherwise climb the class folder instead of the device tree.
std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// "/a/b" gives "/a"; "/a" and a name without a slash both give "/".
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first line of a small attribute file, trimmed; empty when unreadable.
std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// The length must match exactly, so the empty string from an unreadable attribute is rejected too.
bool IsHex(const std::string& text, std::size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

}  // namespace

std::string SysfsRoot() {
  return EnvironmentOr("NORVANE_SYSFS_ROOT", "/sys");
}

std::string DevRoot() {
  return EnvironmentOr("NORVANE_DEV_ROOT", "/dev");
}

std::vector<UsbSerialDevice> ListUsbSerialDevices(const std::string& sysfsRoot,
                                                  const std::string& devRoot) {
  std::vector<UsbSerialDevice> found;
  const std::string classDir = sysfsRoot + "/class/tty";
  DIR* dir = ::opendir(classDir.c_str());
  // A missing class folder gives an empty list, not an error.
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name.find('/') != std::string::npos) continue;
    auto device = RealPath(classDir + "/" + name + "/device");
    // A tty without a device behind it, such as a virtual console, has no such link and is
    // skipped.
    if (!device) continue;
    // A USB modem's tty hangs directly off its interface; a USB serial
    // converter's off a port device below the interface.
    std::string interface = *device;
    std::string number = ReadAttribute(interface + "/bInterfaceNumber");
    if (number.empty()) {
      // Climbs one level only: ".../1-2:1.0/ttyUSB0" becomes ".../1-2:1.0", whose parent ".../1-2"
      // is then the USB device.
      interface = Parent(interface);
      number = ReadAttribute(interface + "/bInterfaceNumber");
    }
    if (!IsHex(number, 2)) continue;
    const std::string usbDevice = Parent(interface);
    const std::string vendor = ReadAttribute(usbDevice + "/idVendor");
    const std::string product = ReadAttribute(usbDevice + "/idProduct");
    if (!IsHex(vendor, 4) || !IsHex(product, 4)) continue;
    UsbSerialDevice d;
    d.name = name;
    d.node = devRoot + "/" + name;
    struct stat st {};
    // A device whose node is missing is still listed, with the flag false; FindHandsetPorts passes
    // over it. stat follows links, so a link to a character device counts as present.
    d.nodePresent = ::stat(d.node.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    d.usbDevice = usbDevice;
    d.vendor = Lower(vendor);
    d.product = Lower(product);
    d.interface = Lower(number);
    found.push_back(std::move(d));
  }
  ::closedir(dir);
  // readdir promises no order. The names compare as text, so ttyACM10 comes before ttyACM2.
  std::sort(found.begin(), found.end(),
            [](const UsbSerialDevice& a, const UsbSerialDevice& b) { return a.name < b.name; });
  return found;
}

std::optional<UsbHandsetIds> ParseUsbHandsetIds(const std::string& id,
                                                const std::string& dataInterface,
                                                const std::string& modemInterface,
                                                std::string* error) {
  UsbHandsetIds ids;
  // An empty id is accepted and leaves vendor and product empty, which makes known() false; the
  // interfaces are still checked.
  if (!id.empty()) {
    // The size test must come first, as it keeps id[4] and both substr calls in range. "12AB:00CD"
    // has 4 + 1 + 4 characters and gives "12ab" and "00cd".
    if (id.size() != 9 || id[4] != ':' || !IsHex(id.substr(0, 4), 4) || !IsHex(id.substr(5), 4)) {
      *error = "NORVANE_USB_ID='" + id +
               "' is malformed: it must be VVVV:PPPP, four hexadecimal digits each";
      return std::nullopt;
    }
    ids.vendor = Lower(id.substr(0, 4));
    ids.product = Lower(id.substr(5));
  }
  // Pairs each value with its variable's name for the message and the field it fills. The data
  // interface is checked first, so its error is the one reported when both are malformed.
  const struct {
    const char* name;
    const std::string& value;
    std::string* into;
  } interfaces[] = {{"NORVANE_USB_DATA_INTERFACE", dataInterface, &ids.dataInterface},
                    {"NORVANE_USB_MODEM_INTERFACE", modemInterface, &ids.modemInterface}};
  for (const auto& i : interfaces) {
    if (!IsHex(i.value, 2)) {
      *error = std::string(i.name) + "='" + i.value +
               "' is malformed: it must be two hexadecimal digits";
      return std::nullopt;
    }
    *i.into = Lower(i.value);
  }
  // Compared after lowering, so "0A" and "0a" count as the same interface.
  if (ids.dataInterface == ids.modemInterface) {
    *error = "NORVANE_USB_DATA_INTERFACE and NORVANE_USB_MODEM_INTERFACE are both " +
             ids.dataInterface + ": the two ports need different interfaces";
    return std::nullopt;
  }
  return ids;
}

std::optional<UsbHandsetIds> UsbHandsetIdsFromEnvironment(const std::string& id,
                                                          const std::string& dataInterface,
                                                          const std::string& modemInterface,
                                                          std::string* error) {
  const auto pick = [](const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty still overrides: an empty NORVANE_USB_ID removes the
    // built-in id, and an empty interface is reported as malformed.
    return value != nullptr ? std::string(value) : fallback;
  };
  return ParseUsbHandsetIds(pick("NORVANE_USB_ID", id),
                            pick("NORVANE_USB_DATA_INTERFACE", dataInterface),
                            pick("NORVANE_USB_MODEM_INTERFACE", modemInterface), error);
}

}  // namespace norvane::platform
