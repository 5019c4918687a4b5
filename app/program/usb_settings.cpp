/*
 * Hands the build's three USB defaults to the platform's environment lookup and passes its result
 * straight back.
 */
#include "app/program/usb_settings.h"

#include "norvane/settings.h"

namespace norvane::app {

std::optional<platform::UsbHandsetIds> UsbIdsOfThisRun(std::string* error) {
  return platform::UsbHandsetIdsFromEnvironment(settings::kUsbId, settings::kUsbDataInterface,
                                                settings::kUsbModemInterface, error);
}

}  // namespace norvane::app
