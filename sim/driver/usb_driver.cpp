/*
 * Forwards each call to the platform's announcer after turning the simulator's enums into the
 * platform's, so the key names, registry edits and links are settled there and not here.
 */
#include "sim/driver/usb_driver.h"

#include <utility>

namespace norvane::sim {

namespace {

platform::AnnouncedKeys KeysOf(RegistryKeys keys) {
  switch (keys) {
    case RegistryKeys::kShort:
      return platform::AnnouncedKeys::kShort;
    case RegistryKeys::kBoth:
      return platform::AnnouncedKeys::kBoth;
    case RegistryKeys::kFull:
      break;
  }
  // Full stands after the switch so that every path returns; a value outside the enum lands here
  // too.
  return platform::AnnouncedKeys::kFull;
}

platform::AnnouncedPort PortOf(PortKind port) {
  return port == PortKind::kData ? platform::AnnouncedPort::kData : platform::AnnouncedPort::kModem;
}

}  // namespace

UsbDriver::UsbDriver(std::string prefix, RegistryKeys keys)
    : announcer_(std::move(prefix), KeysOf(keys)) {}

bool UsbDriver::Announce(PortKind port, int number, const std::string& device, std::string* error) {
  return announcer_.Announce(PortOf(port), number, device, error);
}

bool UsbDriver::Withdraw(PortKind port, int number, std::string* error) {
  return announcer_.Withdraw(PortOf(port), number, error);
}

}  // namespace norvane::sim
