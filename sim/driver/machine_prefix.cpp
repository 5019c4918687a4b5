/*
 * Picks a per-user directory, creates it, and replaces files in it whole. Functions that can fail
 * return false and write the reason to *error, which must not be null.
 */
#include "sim/driver/machine_prefix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace norvane::sim {

namespace {

// Reads errno, so call it before any cleanup that could change it.
std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string DefaultMachinePrefix() {
  // An empty variable counts as unset.
  if (const char* prefix = std::getenv("NORVANE_PREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.norvane";
}

bool MakePrivateDirectory(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = "empty directory name";
    return false;
  }
  // Starting at 1 passes over a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Reason("cannot make the directory", part);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  // EEXIST also covers a plain file, hence this check.
  struct stat st {};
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
  // The temporary file lies beside the target, so rename swaps it in atomically within one file
  // system.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = Reason("cannot write", path);
    return false;
  }
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = Reason("cannot write", temp);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    // A short write continues from here.
    done += static_cast<std::size_t>(n);
  }
  // Closing first lets a late write error keep the old file in place.
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Reason("cannot replace", path);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace norvane::sim
