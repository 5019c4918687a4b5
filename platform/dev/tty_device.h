// A serial device on a POSIX tty (a USB modem such as /dev/ttyACM0, or the
// slave end of a pty).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/dev/device.h"

namespace norvane::platform {

class TtyDevice final : public Device {
 public:
  // Opens the tty at `path` for reading and writing, exclusively, without
  // making it the controlling terminal. Nothing on failure, with the reason in
  // the thread's last-error value (ERROR_FILE_NOT_FOUND: no such tty;
  // ERROR_ACCESS_DENIED: in use or not permitted), and the system's errno
  // value in `osError` when given (EBUSY: held by another process). A tty
  // that another process set for its exclusive use (TIOCEXCL) is refused
  // with EBUSY even to root, and `exclusiveElsewhere` then says so.
  static std::unique_ptr<TtyDevice> Open(const std::string& path, int* osError = nullptr,
                                         bool* exclusiveElsewhere = nullptr);

  // How the failure causes name this device ("COM5 (dosdevices/com5 -> ...)"),
  // for the note that its line went away.
  void SetDescription(std::string described) { described_ = std::move(described); }

  ~TtyDevice() override;

  IoResult Read(std::uint8_t* data, std::size_t size) override;
  IoResult Write(const std::uint8_t* data, std::size_t size) override;
  std::size_t BytesWaiting() override;
  WaitResult WaitReadable() override;
  void Wake() override;
  bool MakeWake() override;
  bool Configure(const LineSettings& settings) override;
  bool SetDtr(bool raised) override;
  bool SetRts(bool raised) override;
  bool DtrRaised() override;
  bool Purge() override;
  void Close() override;

 private:
  explicit TtyDevice(int fd) : fd_(fd) {}
  bool SetModemLine(int line, bool raised);
  // What a wait saw on the tty (poll's revents).
  void NoteReadableEvents(short revents);
  // The other end hung up: noted once, for the cause of the failure to come.
  void MarkHungUp();

  int fd_;
  int wakeFd_ = -1;
  std::atomic<bool> hungUp_{false};
  // A pty has no modem lines; DTR is then kept here, as the driver of a
  // virtual COM port keeps it.
  std::atomic<bool> softDtr_{false};
  // Whether this open set the exclusive flag: only then does Close clear it.
  bool setExclusive_ = false;
  std::string described_;
};

}  // namespace norvane::platform
