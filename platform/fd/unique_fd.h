// A file descriptor that closes itself. Move-only: one owner at a time.
//
//   UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
//   if (!fd) return false;             // open failed; errno is untouched
//   ... read(fd.Get(), ...) ...        // closed on every way out
//
// Where a lost write could hide in the close (a file just written, a tty
// after writes), call Close() and look at its result; the destructor closes
// too, but has nobody to tell.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace norvane::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  explicit operator bool() const { return Valid(); }

  // Gives up the descriptor without closing it.
  int Release() { return std::exchange(fd_, -1); }

  // Closes the descriptor held (errno kept as it was) and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0 && fd_ != fd) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

  // Closes the descriptor now: 0, or -1 with errno set by close (EIO: a write
  // that had not reached the device is lost). The descriptor is gone either
  // way, as POSIX leaves it on Linux; never closed twice. 0 when none is held.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace norvane::platform
