#include "sim/program/pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fd/unique_fd.h"

namespace norvane::sim {

std::unique_ptr<PtyPort> PtyPort::Create(bool openable, std::string* error) {
  platform::UniqueFd owned(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK));
  const int master = owned.Get();
  if (!owned) {
    *error = std::string("no pty available: ") + std::strerror(errno);
    return nullptr;
  }
  const char* name = ::grantpt(master) == 0 ? ::ptsname(master) : nullptr;
  if (name == nullptr) {
    *error = std::string("no pty available: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<PtyPort> port(new PtyPort(owned.Release(), name, openable));
  // Raw from the start: no echo and no line editing of the host's bytes even
  // before the host sets up the line itself.
  termios tio{};
  if (::tcgetattr(master, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
  }
  if (!openable) return port;
  if (::unlockpt(master) != 0) {
    *error = std::string("cannot unlock the pty: ") + std::strerror(errno);
    return nullptr;
  }
  const platform::UniqueFd slave(::open(port->slave_.c_str(), O_RDWR | O_NOCTTY));
  if (!slave) {
    *error = "cannot open " + port->slave_ + ": " + std::strerror(errno);
    return nullptr;
  }
  return port;
}

PtyPort::~PtyPort() {
  ::close(master_);
}

bool PtyPort::HostAttached() const {
  if (!openable_) return false;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & POLLHUP) == 0;
}

std::span<const std::uint8_t> PtyPort::Read() {
  constexpr std::size_t kChunk = 4096;
  std::size_t got = 0;
  for (;;) {
    if (capacity_ < got + kChunk) {  // room for one chunk more, doubling as a burst grows
      const std::size_t capacity = std::max(2 * capacity_, got + kChunk);
      auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
      if (got > 0) std::memcpy(grown.get(), received_.get(), got);
      received_ = std::move(grown);
      capacity_ = capacity;
    }
    // Straight into the kept storage: a frame is copied once, by the read.
    const ssize_t n = ::read(master_, received_.get() + got, kChunk);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      // A short read took all that was there: asking again would only be
      // told so, one more call for every frame.
      if (static_cast<std::size_t>(n) < kChunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: nothing more now; EIO: the host closed it
  }
  return {received_.get(), got};
}

void PtyPort::Write(const std::vector<std::uint8_t>& bytes) {
  queue_.insert(queue_.end(), bytes.begin(), bytes.end());
  Flush();
}

void PtyPort::Flush() {
  std::size_t done = 0;
  while (done < queue_.size()) {
    const ssize_t n = ::write(master_, queue_.data() + done, queue_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the pty is full (EAGAIN) or nobody holds the slave (EIO)
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace norvane::sim
