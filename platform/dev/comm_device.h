// CreateFile for communication ports: opens "COMn" or "\\.\COMn" for reading
// and writing, without sharing, as an existing device.
//
// A name resolves to the in-process device registered for port n, else to
// the tty behind dosdevices/comN in the machine prefix. The plain name opens
// only COM1 to COM9, the device-namespace name every port, as on Windows.
#pragma once

#include <memory>

#include "platform/dev/device.h"

namespace norvane::platform {

// Nothing on failure, with the reason in the thread's last-error value:
// ERROR_FILE_NOT_FOUND (no such port, or a name that does not open it),
// ERROR_ACCESS_DENIED (in use, refused or not permitted).
std::unique_ptr<Device> OpenCommDevice(const char* name);

}  // namespace norvane::platform
