// Reading a file that someone else may have put there: the registry, an image
// for the package builder. It is opened without blocking (a FIFO with no
// writer would hold the open for ever) and without taking a terminal, looked
// at through the descriptor that was opened (not the path, which may be
// swapped in between), and read only when it is a regular file within the
// limit; a file that grows past the limit while it is read is found out, so
// memory stays bounded by the limit whatever the file does (/dev/zero is not
// regular, a file that grows is cut off at limit + 1 bytes).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/fd/unique_fd.h"

namespace norvane::platform {

enum class RegularFileProblem {
  kNone,
  kMissing,      // no such file (ENOENT)
  kUnreadable,   // it could not be opened or read (errno says why)
  kNotRegular,   // a folder, a FIFO, a device, a socket
  kTooLarge,     // more than the limit, when looked at or while read
  kBecameShort,  // it ended before the size it had when opened
};

struct RegularFileRead {
  RegularFileProblem problem = RegularFileProblem::kNone;
  int error = 0;        // errno of a failed open or read
  struct stat info {};  // of the file that was opened (zero when none was)
};

// Reads the whole regular file at `path`, at most `limit` bytes, into `out`
// (a std::string or a vector of bytes). On any problem `out` is left empty.
template <class Buffer>
RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t limit, Buffer* out) {
  RegularFileRead result;
  out->clear();
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) {
    result.error = errno;
    result.problem =
        errno == ENOENT ? RegularFileProblem::kMissing : RegularFileProblem::kUnreadable;
    return result;
  }
  if (::fstat(file.Get(), &result.info) != 0) {
    result.error = errno;
    result.problem = RegularFileProblem::kUnreadable;
    return result;
  }
  if (!S_ISREG(result.info.st_mode)) {
    result.problem = RegularFileProblem::kNotRegular;
    return result;
  }
  const auto size = static_cast<std::uint64_t>(result.info.st_size);
  if (size > limit) {
    result.problem = RegularFileProblem::kTooLarge;
    return result;
  }
  // One byte more than the limit allows, so that growth past it shows.
  std::size_t done = 0;
  out->resize(static_cast<std::size_t>(size));
  for (;;) {
    if (done == out->size()) {
      if (out->size() > limit) break;
      const std::uint64_t grown = std::min<std::uint64_t>(limit + 1, out->size() + 65536);
      out->resize(static_cast<std::size_t>(grown));
    }
    const ssize_t n = ::read(file.Get(), out->data() + done, out->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      result.problem = RegularFileProblem::kUnreadable;
      out->clear();
      return result;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out->resize(done);
  if (done > limit) {
    result.problem = RegularFileProblem::kTooLarge;
  } else if (done < size) {
    result.problem = RegularFileProblem::kBecameShort;
  }
  if (result.problem != RegularFileProblem::kNone) out->clear();
  return result;
}

}  // namespace norvane::platform
