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
  // A line lost before this open is no news any more.
  ForgetLostLine();
  InProcessDevice::OpenStatus status = InProcessDevice::OpenStatus::kNotRegistered;
  if (auto device = InProcessDevice::Open(port->number, &status)) {
    NotePortUsed(port->number);
    return device;
  }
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
      // Every pass of the port search comes here: the log collapses the
      // repeats.
      NoteInSupportLog(DemoPackageCause(DescribePort(port->number)));
      NoteFailureCause(DemoPackageCause(DescribePort(port->number)));
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  int osError = 0;
  bool exclusive = false;
  auto device = TtyDevice::Open(link, &osError, &exclusive);
  if (device == nullptr) {
    std::string cause = OpenFailureCause(port->number, osError, exclusive);
    if (cause != FailureCause()) NoteInSupportLog(cause);
    NoteFailureCause(std::move(cause));
  } else {
    device->SetDescription(DescribePort(port->number));
    NoteInSupportLog(DescribePort(port->number) + " opened");
    NotePortUsed(port->number);
    ClearFailureCause();
  }
  return device;
}

}  // namespace norvane::platform
