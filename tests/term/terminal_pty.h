// The terminal of the tests of the terminal session: a pty pair whose slave
// the session opens and whose master the test types into. What the screen
// writes is read away on a thread of its own, so that the pty never fills.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace norvane::platform::term::testing {

class TerminalPty {
 public:
  TerminalPty() = default;
  TerminalPty(const TerminalPty&) = delete;
  TerminalPty& operator=(const TerminalPty&) = delete;
  ~TerminalPty() { Close(); }

  // Opens the pair; with `rows` and `columns`, the terminal has that size.
  void Open(unsigned short rows = 0, unsigned short columns = 0) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    if (rows != 0) {
      winsize size{};
      size.ws_row = rows;
      size.ws_col = columns;
      ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
    }
    drainer_ = std::thread([fd = master_, this] {
      char buffer[4096];
      while (!done_ && read(fd, buffer, sizeof buffer) > 0) {
      }
    });
  }
  // After the session that uses the slave has gone.
  void Close() {
    done_ = true;
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
    if (drainer_.joinable()) drainer_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  int slave() const { return slave_; }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> done_{false};
  std::thread drainer_;
};

}  // namespace norvane::platform::term::testing
