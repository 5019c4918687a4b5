/*
 * Works out where the prefix lies, turns names into paths below it, and makes and checks the
 * folders and files there. The path functions start from Root and hand an empty root on as an
 * empty result, since appending to it would name a path at the top of the file system. Failures
 * come back as false, with a reason where the caller passes a string for it.
 */
#include "platform/prefix/machine_prefix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fd/unique_fd.h"

namespace norvane::platform {
namespace {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, so found must be checked. pw_dir points
  // into buffer, and the returned string copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// Reads errno, so it must run before any clean-up call that could change it.
std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat info {};
  // EEXIST says only that the name is taken; stat tells a folder, or a link to one, from a plain
  // file.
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
  // Four characters are the least that can name a file: drive, colon, separator and one more.
  if (dosPath.size() < 4 || (dosPath[0] != 'c' && dosPath[0] != 'C') || dosPath[1] != ':' ||
      (dosPath[2] != '\\' && dosPath[2] != '/')) {
    return std::nullopt;
  }
  std::string relative;
  std::string_view rest = dosPath.substr(3);
  // For C:\logs\a.txt, rest starts as logs\a.txt: the first pass adds /logs, the second finds no
  // separator, adds /a.txt and stops, which gives /drive_c/logs/a.txt under the root.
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

bool PrefixIsPrivate(std::string* why) {
  const std::string root = MachinePrefix::Root();
  if (root.empty()) return true;
  const uid_t user = geteuid();
  for (const char* part : {"", "/dosdevices", "/drive_c", "/logs"}) {
    const std::string path = root + part;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;  // made private when it is made
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const char* what = S_ISDIR(st.st_mode) ? "folder" : "entry";
    if (st.st_uid != user) {
      *why = "the machine prefix's " + std::string(what) + " " + path + " is owned by user " +
             std::to_string(st.st_uid) + ", not by you (user " + std::to_string(user) + "), mode " +
             mode +
             ": another user could lead the handset's ports to a device of "
             "theirs; use a prefix of your own (NORVANE_PREFIX)";
      return false;
    }
    // Mode 0775 leaves 0020 under this mask and is refused; 0755 leaves 0 and passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      *why = "the machine prefix's " + std::string(what) + " " + path +
             " is writable by others (mode " + mode +
             "): another user could lead the handset's ports to a device of theirs; make it "
             "yours alone (chmod go-w " +
             path + ")";
      return false;
    }
  }
  return true;
}

bool MakePrivateDirectory(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = "empty directory name";
    return false;
  }
  // The search starts at 1 so that a leading slash is not taken for an empty name. For /a/b the
  // parts are /a, then /a/b once slash is npos.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Reason("cannot make the directory", part);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // An EEXIST let through above may have come from a plain file, which is turned down here.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "not a directory: " + path;
    return false;
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    *error = Reason("cannot write into", path);
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  // mkstemp fills in the X's in place, so temp holds the real name afterwards.
  std::string temp = path + ".XXXXXX";
  UniqueFd file(::mkstemp(temp.data()));
  const int fd = file.Get();
  if (!file) {
    *error = Reason("cannot write", path);
    return false;
  }
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked, so done moves on by what it took; EINTR just repeats
    // the call.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = Reason("cannot write", temp);
      file.Reset();
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close can report a lost write, so the rename is not tried then and the old file
  // stays.
  if (file.Close() != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Reason("cannot replace", path);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace norvane::platform
