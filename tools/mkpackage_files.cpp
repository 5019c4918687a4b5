#include "tools/mkpackage_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fd/unique_fd.h"

namespace norvane::tools {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t ModeForNewFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReadImageFile(const std::string& path, Bytes* out, std::string* error) {
  const norvane::platform::UniqueFd file(
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  const int fd = file.Get();
  if (!file) {
    *error = "cannot open '" + path + "': " + Reason(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = "cannot read '" + path + "': " + Reason(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "'" + path + "' " + (S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file");
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kMaxImageSize) {
    *error = "image '" + path + "' is too large: " + std::to_string(size) + " bytes, at most " +
             std::to_string(kMaxImageSize);
    return false;
  }
  out->resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < out->size()) {
    const ssize_t n = read(fd, out->data() + done, out->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot read '" + path + "': " + (n == 0 ? "it became shorter" : Reason(errno));
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const Bytes& bytes, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot write '" + path + "': it is a directory";
    return false;
  }
  const std::string folder = FolderOf(path);
  const std::string base =
      path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  norvane::platform::UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));
  const int fd = file.Get();
  if (!file) {
    *error = "cannot write '" + path + "': " + Reason(errno);
    return false;
  }
  int failure = 0;
  if (fchmod(fd, ModeForNewFile(path)) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) ||
      fsync(fd) != 0) {
    failure = errno;
  }
  if (file.Close() != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.data(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.data());
    *error = "cannot write '" + path + "': " + Reason(failure) + " (it is left as it was)";
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const norvane::platform::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) fsync(dir.Get());
  return true;
}

}  // namespace norvane::tools
