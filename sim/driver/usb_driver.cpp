#include "sim/driver/usb_driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "sim/driver/machine_prefix.h"
#include "sim/driver/registry_file.h"

namespace norvane::sim {

namespace {

const char* FullKey(PortKind port) {
  return port == PortKind::kData ? kFullDataKey : kFullModemKey;
}
const char* ShortKey(PortKind port) {
  return port == PortKind::kData ? kShortDataKey : kShortModemKey;
}

}  // namespace

UsbDriver::UsbDriver(std::string prefix, RegistryKeys keys)
    : prefix_(std::move(prefix)), keys_(keys) {}

std::string UsbDriver::linkPath(int number) const {
  return prefix_ + "/dosdevices/com" + std::to_string(number);
}

bool UsbDriver::Prepare(std::string* error) {
  return MakePrivateDirectory(prefix_, error) &&
         MakePrivateDirectory(prefix_ + "/dosdevices", error);
}

bool UsbDriver::Announce(PortKind port, int number, const std::string& device, std::string* error) {
  if (!device.empty()) {
    const std::string link = linkPath(number);
    ::unlink(link.c_str());
    if (::symlink(device.c_str(), link.c_str()) != 0) {
      *error = "cannot link " + link + " to " + device + ": " + std::strerror(errno);
      return false;
    }
  }
  auto registry = RegistryFile::Load(registryPath(), error);
  if (!registry) return false;
  const std::string name = "COM" + std::to_string(number);
  if (keys_ != RegistryKeys::kShort) registry->SetString(FullKey(port), kPortValue, name);
  if (keys_ != RegistryKeys::kFull) registry->SetString(ShortKey(port), kPortValue, name);
  return registry->Save(registryPath(), error);
}

bool UsbDriver::Withdraw(PortKind port, int number, std::string* error) {
  auto registry = RegistryFile::Load(registryPath(), error);
  if (!registry) return false;
  registry->Remove(FullKey(port), kPortValue);
  registry->Remove(ShortKey(port), kPortValue);
  const bool saved = registry->Save(registryPath(), error);
  const std::string link = linkPath(number);
  char target[1];
  if (::readlink(link.c_str(), target, sizeof target) >= 0) ::unlink(link.c_str());
  return saved;
}

}  // namespace norvane::sim
