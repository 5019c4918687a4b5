#include "platform/dev/comm_device.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/dev/in_process_device.h"
#include "platform/dev/port_name.h"
#include "platform/dev/tty_device.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/diag/support_log.h"
#include "platform/prefix/machine_prefix.h"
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
  // The handset's side of a failed open is told in words; a successful open
  // makes an earlier failure's cause stale.
  const std::string link = MachinePrefix::DosDevice(port->number);
  if (RestrictedToSimulatedHandsets() && !link.empty() && !IsPseudoTerminal(link)) {
    struct stat st {};
    if (::stat(link.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
      NoteInSupportLog(DemoPackageCause(port->number));
      NoteFailureCause(DemoPackageCause(port->number));
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  int osError = 0;
  auto device = TtyDevice::Open(link, &osError);
  if (device == nullptr) {
    std::string cause = OpenFailureCause(port->number, osError);
    if (cause != FailureCause()) NoteInSupportLog(cause);
    NoteFailureCause(std::move(cause));
  } else {
    NoteInSupportLog(DescribePort(port->number) + " opened");
    ClearFailureCause();
  }
  return device;
}

}  // namespace norvane::platform
