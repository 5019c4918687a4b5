#include "platform/dev/comm_device.h"

#include "platform/dev/in_process_device.h"
#include "platform/dev/machine_prefix.h"
#include "platform/dev/port_name.h"
#include "platform/dev/tty_device.h"
#include "platform/win/error_codes.h"
#include "platform/win/win.h"

namespace norvane::platform {

std::unique_ptr<Device> OpenCommDevice(const char* name) {
  const auto port = name != nullptr ? ParsePortName(name) : std::nullopt;
  if (!port || !NameOpensPort(*port)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  InProcessDevice::OpenStatus status = InProcessDevice::OpenStatus::kNotRegistered;
  if (auto device = InProcessDevice::Open(port->number, &status)) return device;
  if (status == InProcessDevice::OpenStatus::kRefused) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return TtyDevice::Open(MachinePrefix::DosDevice(port->number));
}

}  // namespace norvane::platform
