/*
 * Reads the images and puts the package in place by way of a temporary file, so that the target
 * has either its old content or all of the new. WriteTarget has to run before WriteFileReplacing,
 * because a rename replaces a link itself and not the file behind it. IdentityOf and ReadImageFile
 * both give device and inode, which lets the caller tell whether two paths are one file.
 */
#include "tools/mkpackage_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fd/regular_file.h"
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
      // A write of nothing sets no errno, and the caller reports errno.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// "out/a.bin" gives "out", "/a.bin" gives "/" and "a.bin" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The temporary file is created for its owner only, so the replaced file's permissions, or the
// usual ones for a new file, are worked out here.
mode_t ModeForNewFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReadImageFile(const std::string& path, Bytes* out, std::string* error,
                   FileIdentity* identity) {
  using norvane::platform::RegularFileProblem;
  const norvane::platform::RegularFileRead read =
      norvane::platform::ReadRegularFile(path, kMaxImageSize, out);
  // Set before the outcome is looked at, so it means something only when the function returns
  // true.
  if (identity != nullptr) *identity = FileIdentity{read.info.st_dev, read.info.st_ino};
  switch (read.problem) {
    case RegularFileProblem::kNone:
      return true;
    case RegularFileProblem::kMissing:
    // An inode of 0 is taken as the sign that the file was never opened.
    case RegularFileProblem::kUnreadable:
      *error = (read.info.st_ino == 0 ? "cannot open '" : "cannot read '") + path +
               "': " + Reason(read.error);
      break;
    case RegularFileProblem::kNotRegular:
      *error = "'" + path + "' " +
               (S_ISDIR(read.info.st_mode) ? "is a directory" : "is not a regular file");
      break;
    case RegularFileProblem::kTooLarge:
      *error = "image '" + path + "' is too large: " +
               (static_cast<std::uint64_t>(read.info.st_size) > kMaxImageSize
                    ? std::to_string(read.info.st_size) + " bytes"
                    : std::string("it grew while it was read")) +
               ", at most " + std::to_string(kMaxImageSize);
      break;
    case RegularFileProblem::kBecameShort:
      *error = "cannot read '" + path + "': it became shorter";
      break;
  }
  return false;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

bool WriteTarget(const std::string& path, std::string* target, std::string* error) {
  struct stat st {};
  // A path that does not exist yet is its own target, just like an ordinary file.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    *target = path;
    return true;
  }
  // A link is written through: the file it leads to takes the package, and
  // the link stays as it was.
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    if (errno != ENOENT) {
      *error =
          "cannot follow the link '" + path + "': " + Reason(errno) + " (it is left as it was)";
      return false;
    }
    // A link to a file that is not there yet: the file is made where it leads.
    char text[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), text, sizeof text - 1);
    if (n <= 0) {
      *error =
          "cannot follow the link '" + path + "': " + Reason(errno) + " (it is left as it was)";
      return false;
    }
    // readlink adds no final zero, hence the length. A relative link counts from its own folder:
    // out/link to "new.bin" leads to out/new.bin.
    const std::string to(text, static_cast<std::size_t>(n));
    *target = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    // The next file may be a link too. In that call path and *target are the same string, so path
    // must not be used after *target is assigned. A circle of links ends at realpath, whose error
    // is then not ENOENT.
    return WriteTarget(*target, target, error);
  }
  *target = resolved;
  return true;
}

bool WriteFileReplacing(const std::string& path, const Bytes& bytes, std::string* error) {
  struct stat st {};
  const bool existed = lstat(path.c_str(), &st) == 0;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot write '" + path + "': it is a directory";
    return false;
  }
  const std::string folder = FolderOf(path);
  const std::string base =
      path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // In the target's own folder, since rename cannot cross file systems: out/fw.bin gives
  // out/.fw.bin.XXXXXX, whose last six letters mkostemp fills in.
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
  // The data is synced before the rename, or a crash could leave the new name on incomplete
  // content. The chain stops at the first failure, whose errno is kept.
  if (fchmod(fd, ModeForNewFile(path)) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) ||
      fsync(fd) != 0) {
    failure = errno;
  }
  if (file.Close() != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.data(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    // The reason was saved in failure beforehand, as unlink may change errno.
    unlink(temporary.data());
    *error = "cannot write '" + path + "': " + Reason(failure) +
             (existed ? " (it is left as it was)" : " (nothing was written)");
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const norvane::platform::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new file is already in place, so a failure here does not change the result.
  if (dir) fsync(dir.Get());
  return true;
}

}  // namespace norvane::tools
