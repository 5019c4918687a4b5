#include "platform/diag/port_diagnosis.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

std::atomic<bool> restricted{false};

std::string LinkTarget(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string GroupName(gid_t gid) {
  std::string buffer(16384, '\0');
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

bool InGroup(gid_t gid) {
  if (getegid() == gid) return true;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == gid) return true;
  }
  return false;
}

}  // namespace

void RestrictToSimulatedHandsets(bool on) {
  restricted.store(on);
}

bool RestrictedToSimulatedHandsets() {
  return restricted.load();
}

bool IsPseudoTerminal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned kind = major(st.st_rdev);
  // Unix98 pty slaves (/dev/pts/N) have majors 136 to 143; old BSD-style
  // slaves (/dev/ttyp0) major 3.
  return (kind >= 136 && kind <= 143) || kind == 3;
}

std::string DescribePort(unsigned number) {
  const std::string link = MachinePrefix::DosDevice(number);
  const std::string target = LinkTarget(link);
  std::string text = "COM" + std::to_string(number) + " (dosdevices/com" + std::to_string(number);
  if (!target.empty()) text += " -> " + target;
  return text + ")";
}

std::string DemoPackageCause(unsigned number) {
  return DescribePort(number) +
         ": refused: this build carries the synthetic demo package and talks only to simulated "
         "handsets; build with the real package (cmake -DNORVANE_PACKAGE=FILE "
         "-DNORVANE_SUM_A=... -DNORVANE_SUM_B=..., see README)";
}

std::string OpenFailureCause(unsigned number, int error) {
  const std::string port = "COM" + std::to_string(number);
  const std::string link = MachinePrefix::DosDevice(number);
  struct stat st {};
  if (::lstat(link.c_str(), &st) != 0) {
    return port + ": there is no dosdevices/com" + std::to_string(number) + " in " +
           MachinePrefix::Root() + " (the port is named in system.reg but leads nowhere)";
  }
  return DeviceOpenFailureCause(DescribePort(number), Resolved(link), error);
}

std::string DeviceOpenFailureCause(const std::string& described, const std::string& device,
                                   int error) {
  const std::string port = described.substr(0, described.find(' '));
  if (error == EBUSY) {
    const auto holders = HoldersOf(device);
    for (const DeviceHolder& h : holders) {
      if (h.pid != getpid()) {
        return port + " is held by process " + std::to_string(h.pid) + " (" + h.name + ")";
      }
    }
    return described + ": in use by another program";
  }
  if (error == EACCES || error == EPERM) {
    std::string cause = described + ": " + std::strerror(error);
    struct stat dev {};
    if (!device.empty() && ::stat(device.c_str(), &dev) == 0) {
      const std::string groupName = GroupName(dev.st_gid);
      if (InGroup(dev.st_gid)) {
        cause += "; the device's group " + groupName +
                 " is yours but it may not be opened (see its mode, or log in again)";
      } else {
        cause += "; add yourself to the " + groupName + " group and log in again";
      }
    }
    return cause;
  }
  if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR) {
    return described + ": the device is not there (is the handset plugged in and switched on?)";
  }
  if (error == ENOTTY) return described + ": not a serial device";
  return described + ": " + std::strerror(error);
}

std::string MissingPortCause(const std::string& keyName) {
  const std::string file = MachinePrefix::RegistryFile();
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0) {
    return "no system.reg in " + MachinePrefix::Root() +
           ": nothing announced the handset's ports (is it plugged in, and NORVANE_USB_ID set?)";
  }
  return "no Port000 under " + keyName + " in system.reg (" + file + ")";
}

std::vector<DeviceHolder> HoldersOf(const std::string& device) {
  std::vector<DeviceHolder> holders;
  if (device.empty()) return holders;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return holders;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string fdDir = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (fds == nullptr) continue;
    bool holds = false;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      if (LinkTarget(fdDir + "/" + fd->d_name) == device) {
        holds = true;
        break;
      }
    }
    ::closedir(fds);
    if (holds) {
      holders.push_back(
          {static_cast<int>(pid), ReadLine(std::string("/proc/") + entry->d_name + "/comm")});
    }
  }
  ::closedir(proc);
  return holders;
}

int ModemManagerPid() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  int found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (ReadLine(std::string("/proc/") + entry->d_name + "/comm") == "ModemManager") {
      found = static_cast<int>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

bool ModemManagerIgnores(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  std::ifstream in("/run/udev/data/c" + std::to_string(major(st.st_rdev)) + ":" +
                   std::to_string(minor(st.st_rdev)));
  std::string line;
  while (std::getline(in, line)) {
    if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
  }
  return false;
}

}  // namespace norvane::platform
