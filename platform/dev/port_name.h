// Names of serial ports: "COMn" and the device-namespace form "\\.\COMn",
// compared without regard to case as Windows does.
#pragma once

#include <optional>
#include <string_view>

namespace norvane::platform {

struct PortName {
  unsigned number = 0;           // n >= 1
  bool deviceNamespace = false;  // written "\\.\COMn"
};

// Nothing for a text that is not a port name (no number, a number with a
// leading zero or beyond 65535, anything after the digits).
std::optional<PortName> ParsePortName(std::string_view name);

// The plain name opens only the ports COM1 to COM9; every port opens under
// the device-namespace name.
inline bool NameOpensPort(const PortName& name) {
  return name.deviceNamespace || name.number <= 9;
}

}  // namespace norvane::platform
