/*
 * Publishes a port in two places, a symbolic link under dosdevices and a value in system.reg, and
 * takes both back. Prepare makes the folders the other two methods write in, so it comes first.
 * Announce sets the link before it saves the name, so that a reader who finds a new COM5 in the
 * registry finds its link too.
 */
#include "platform/reg/port_announcer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/prefix/machine_prefix.h"
#include "platform/reg/registry_writer.h"

namespace norvane::platform {

namespace {

const char* FullKey(AnnouncedPort port) {
  return port == AnnouncedPort::kData ? kFullDataKey : kFullModemKey;
}
const char* ShortKey(AnnouncedPort port) {
  return port == AnnouncedPort::kData ? kShortDataKey : kShortModemKey;
}

}  // namespace

PortAnnouncer::PortAnnouncer(std::string prefix, AnnouncedKeys keys)
    : prefix_(std::move(prefix)), keys_(keys) {}

std::string PortAnnouncer::linkPath(int number) const {
  return prefix_ + "/dosdevices/com" + std::to_string(number);
}

bool PortAnnouncer::Prepare(std::string* error) {
  if (prefix_.empty()) {
    *error = "no machine prefix: set NORVANE_PREFIX or HOME";
    return false;
  }
  return MakePrivateDirectory(prefix_, error) &&
         MakePrivateDirectory(prefix_ + "/dosdevices", error);
}

bool PortAnnouncer::Announce(AnnouncedPort port, int number, const std::string& device,
                             std::string* error) {
  // A registry that cannot be read whole is left as it is, and so is the
  // link: nothing is announced.
  auto registry = RegistryWriter::Load(registryPath(), error);
  if (!registry) return false;
  if (!device.empty()) {
    // The new link is made beside the old one and renamed over it, so that a
    // reader never finds the port without its link.
    const std::string link = linkPath(number);
    // A leftover .new would make symlink fail with EEXIST, so it is removed first.
    const std::string temp = link + ".new";
    ::unlink(temp.c_str());
    if (::symlink(device.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), link.c_str()) != 0) {
      *error = "cannot link " + link + " to " + device + ": " + std::strerror(errno);
      ::unlink(temp.c_str());
      return false;
    }
  }
  const std::string name = "COM" + std::to_string(number);
  // The tests exclude rather than select, so that kBoth passes both; kFull skips the short key and
  // kShort the full one.
  if (keys_ != AnnouncedKeys::kShort) registry->SetString(FullKey(port), kPortValue, name);
  if (keys_ != AnnouncedKeys::kFull) registry->SetString(ShortKey(port), kPortValue, name);
  return registry->Save(registryPath(), error);
}

bool PortAnnouncer::Withdraw(AnnouncedPort port, int number, std::string* error) {
  auto registry = RegistryWriter::Load(registryPath(), error);
  if (!registry) return false;
  // Both key forms go, whatever keys_ says.
  registry->Remove(FullKey(port), kPortValue);
  registry->Remove(ShortKey(port), kPortValue);
  const bool saved = registry->Save(registryPath(), error);
  const std::string link = linkPath(number);
  // The target itself is not wanted: readlink cuts it to one byte and succeeds for a symbolic link
  // alone, so a plain file of that name stays.
  char target[1];
  if (::readlink(link.c_str(), target, sizeof target) >= 0) ::unlink(link.c_str());
  return saved;
}

}  // namespace norvane::platform
