// The handset's USB ids for this run: the build's settings, each overridden
// by its environment variable.
#pragma once

#include <optional>
#include <string>

#include "platform/usb/usb_devices.h"

namespace norvane::app {

std::optional<platform::UsbHandsetIds> UsbIdsOfThisRun(std::string* error);

}  // namespace norvane::app
