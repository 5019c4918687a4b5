#include "platform/dev/tty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/diag/failure_cause.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/diag/support_log.h"
#include "platform/fd/unique_fd.h"
#include "platform/win/error_codes.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

struct Speed {
  std::uint32_t baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedCode(std::uint32_t baud, speed_t* code) {
  for (const Speed& s : kSpeeds) {
    if (s.baud == baud) {
      *code = s.code;
      return true;
    }
  }
  return false;
}

// The termios form of the settings; false (with the reason in the last error)
// for what termios cannot express.
bool ToTermios(const LineSettings& s, termios* t) {
  speed_t speed = 0;
  if (!SpeedCode(s.baudRate, &speed) || s.byteSize < 5 || s.byteSize > 8 ||
      s.parity > SPACEPARITY || s.stopBits > TWOSTOPBITS ||
      (s.stopBits == ONE5STOPBITS && s.byteSize != 5)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (s.dsrDtrHandshake) {  // Linux ttys know no DSR/DTR handshake.
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  // Binary: no line editing, echo, signals or character translation.
  t->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                       IXON | IXOFF | IXANY | INPCK);
  t->c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t->c_cflag |= kSizes[s.byteSize - 5] | CREAD | CLOCAL | HUPCL;
  if (s.parity != NOPARITY) {
    t->c_cflag |= PARENB;
    t->c_iflag |= INPCK;
    if (s.parity == ODDPARITY || s.parity == MARKPARITY) t->c_cflag |= PARODD;
    if (s.parity == MARKPARITY || s.parity == SPACEPARITY) t->c_cflag |= CMSPAR;
  }
  if (s.stopBits != ONESTOPBIT) t->c_cflag |= CSTOPB;
  if (s.ctsRtsHandshake) t->c_cflag |= CRTSCTS;
  t->c_cc[VSTART] = 0x11;
  t->c_cc[VSTOP] = 0x13;
  // The descriptor is non-blocking, so a read returns at once with what the
  // driver holds; with VMIN 1 an empty queue gives EAGAIN and only a hang-up
  // gives end of file (with VMIN 0 the two would look alike).
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
  cfsetispeed(t, speed);
  cfsetospeed(t, speed);
  return true;
}

bool HeldByAnotherProcess(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return true;
  for (const DeviceHolder& holder : HoldersOf(resolved)) {
    if (holder.pid != getpid()) return true;
  }
  return false;
}

constexpr tcflag_t kCheckedCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CREAD;

}  // namespace

std::unique_ptr<TtyDevice> TtyDevice::Open(const std::string& path, int* osError,
                                           bool* exclusiveElsewhere) {
  int ignored = 0;
  int& why = osError != nullptr ? *osError : ignored;
  bool notExclusive = false;
  bool& exclusive = exclusiveElsewhere != nullptr ? *exclusiveElsewhere : notExclusive;
  exclusive = false;
  UniqueFd tty(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  const int fd = tty.Get();
  if (!tty) {
    why = errno;
    // The kernel refuses a tty set exclusive to everyone but root with EBUSY.
    exclusive = errno == EBUSY;
    SetLastError(errno == ENOENT || errno == ENOTDIR || errno == ENXIO || errno == ENODEV
                     ? ERROR_FILE_NOT_FOUND
                     : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!isatty(fd)) {
    why = ENOTTY;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // A tty already exclusive belongs to another process that lets nobody in;
  // root got through only because the kernel lets root through: its flag is
  // not ours to take, nor, on close, to clear. A pty's slave keeps the flag
  // after its setter closed it, while the master lives: with no other
  // process holding the tty, the flag is stale and the tty free.
  int alreadyExclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &alreadyExclusive) == 0 && alreadyExclusive != 0 &&
      HeldByAnotherProcess(path)) {
    why = EBUSY;
    exclusive = true;
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Exclusive use takes both: TIOCEXCL refuses later opens of the tty but lets
  // root through; the advisory lock stops every process that asks for it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    why = EBUSY;
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::unique_ptr<TtyDevice> device(new TtyDevice(tty.Release()));
  device->setExclusive_ = true;
  return device;
}

bool TtyDevice::MakeWake() {
  if (wakeFd_ >= 0) return true;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

TtyDevice::~TtyDevice() {
  Close();
}

void TtyDevice::Close() {
  if (fd_ >= 0) {
    // A pty's slave keeps its exclusive flag while the master lives: clear the
    // flag this open set, or the next open by an ordinary user would be
    // refused. A flag set by another process stays.
    if (setExclusive_) ioctl(fd_, TIOCNXCL);
    setExclusive_ = false;
    // The last bytes written may still sit in the driver: a close that fails
    // says they never left, which nothing else would tell.
    if (close(fd_) != 0) {
      NoteInSupportLog(std::string("closing the port failed: ") + std::strerror(errno) +
                       "; what was written last may not have reached the handset");
    }
    fd_ = -1;
  }
  if (wakeFd_ >= 0) {
    close(wakeFd_);
    wakeFd_ = -1;
  }
}

IoResult TtyDevice::Read(std::uint8_t* data, std::size_t size) {
  if (size == 0) return {!hungUp_.load(), 0};
  for (;;) {
    const ssize_t n = read(fd_, data, size);
    if (n > 0) return {true, static_cast<std::size_t>(n)};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return {!hungUp_.load(), 0};
    // End of file on a tty: the other end hung up (a pty master closed, a
    // USB modem unplugged). So does EIO.
    if (n == 0 || errno == EIO) MarkHungUp();
    return {false, 0};
  }
}

IoResult TtyDevice::Write(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {true, 0};
  for (;;) {
    const ssize_t n = write(fd_, data, size);
    if (n >= 0) return {true, static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return {true, 0};
    return {false, 0};
  }
}

std::size_t TtyDevice::BytesWaiting() {
  int waiting = 0;
  if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

WaitResult TtyDevice::WaitReadable() {
  for (;;) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    // Disconnected ttys are always ready to read and give nothing: once hung
    // up, only the wake is waited for. The bound on the wait is a safeguard;
    // a wake is never lost, the eventfd stays readable once written.
    const nfds_t count = hungUp_.load() ? 1 : 2;
    const int ready = poll(fds, count, 1000);
    if (ready < 0 && errno != EINTR) {
      // The line cannot be watched any more: treat it as gone, so that the
      // reader's next read fails and later waits watch the wake alone.
      if (hungUp_.load()) return WaitResult::kWoken;
      MarkHungUp();
      return WaitResult::kReadable;
    }
    if (ready <= 0) continue;
    if (fds[0].revents != 0) return WaitResult::kWoken;
    NoteReadableEvents(fds[1].revents);
    if (hungUp_.load() || (fds[1].revents & POLLIN)) return WaitResult::kReadable;
  }
}

void TtyDevice::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

void TtyDevice::NoteReadableEvents(short revents) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) MarkHungUp();
}

void TtyDevice::MarkHungUp() {
  if (hungUp_.exchange(true) || described_.empty()) return;
  NoteLineLost(described_);
}

bool TtyDevice::Configure(const LineSettings& settings) {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  if (!ToTermios(settings, &t)) return false;
  // tcsetattr succeeds when any part of the change was applied: read the
  // state back to know that all of it was.
  termios applied{};
  if (tcsetattr(fd_, TCSANOW, &t) != 0 || tcgetattr(fd_, &applied) != 0 ||
      (applied.c_cflag & kCheckedCflags) != (t.c_cflag & kCheckedCflags) ||
      cfgetospeed(&applied) != cfgetospeed(&t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Without handshakes DTR and RTS are simply held on; with the RTS
  // handshake the driver moves RTS itself.
  SetModemLine(TIOCM_DTR, true);
  if (!settings.ctsRtsHandshake) SetModemLine(TIOCM_RTS, true);
  return true;
}

bool TtyDevice::SetModemLine(int line, bool raised) {
  if (ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &line) == 0) {
    if (line == TIOCM_DTR) softDtr_.store(raised);
    return true;
  }
  // ENOTTY/EINVAL: a tty without modem lines (a pty). Nothing to drive.
  if (errno == ENOTTY || errno == EINVAL) {
    if (line == TIOCM_DTR) softDtr_.store(raised);
    return true;
  }
  return false;
}

bool TtyDevice::SetDtr(bool raised) {
  return SetModemLine(TIOCM_DTR, raised);
}
bool TtyDevice::SetRts(bool raised) {
  return SetModemLine(TIOCM_RTS, raised);
}

bool TtyDevice::DtrRaised() {
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_DTR) != 0;
  return softDtr_.load();
}

bool TtyDevice::Purge() {
  return tcflush(fd_, TCIOFLUSH) == 0;
}

}  // namespace norvane::platform
