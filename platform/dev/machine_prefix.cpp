/*
 * Builds every path by appending to Root(), and only Ensure() touches the disk. An empty root is
 * passed on as an empty result or a failure, because appending "/dosdevices" to it would name a
 * folder at the top of the file system.
 */
#include "platform/dev/machine_prefix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace norvane::platform {
namespace {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // getpwuid_r keeps the entry's strings in this buffer, so pw_dir must be copied into the
  // returned string before the buffer goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// EEXIST also comes back for a plain file, hence the stat; it follows links, so a symbolic link to
// a directory counts. An existing directory keeps its mode.
bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string MachinePrefix::Root() {
  if (const char* prefix = std::getenv("NORVANE_PREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  const std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.norvane";
}

bool MachinePrefix::Ensure() {
  const std::string root = Root();
  if (root.empty()) return false;
  // The root comes first because mkdir makes one level only.
  return MakeDirectory(root) && MakeDirectory(root + "/dosdevices") &&
         MakeDirectory(root + "/drive_c");
}

std::string MachinePrefix::RegistryFile() {
  const std::string root = Root();
  return root.empty() ? root : root + "/system.reg";
}

std::string MachinePrefix::DosDevice(unsigned portNumber) {
  const std::string root = Root();
  return root.empty() ? root : root + "/dosdevices/com" + std::to_string(portNumber);
}

std::optional<std::string> MachinePrefix::DosPath(std::string_view dosPath) {
  if (dosPath.size() < 4 || (dosPath[0] != 'c' && dosPath[0] != 'C') || dosPath[1] != ':' ||
      (dosPath[2] != '\\' && dosPath[2] != '/')) {
    return std::nullopt;
  }
  // Rebuilt with forward slashes: "c:\a/b.txt" gives "/a/b.txt". A NUL inside a part is refused
  // because it would cut the path short once passed on as a C string.
  std::string relative;
  std::string_view rest = dosPath.substr(3);
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, cut);
    // An empty, "." or ".." component could name drive_c itself or climb out.
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    relative += '/';
    relative += part;
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
    if (rest.empty()) return std::nullopt;  // a trailing separator names a folder
  }
  const std::string root = Root();
  if (root.empty()) return std::nullopt;
  return root + "/drive_c" + relative;
}

}  // namespace norvane::platform
