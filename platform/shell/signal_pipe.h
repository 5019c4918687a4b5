// Signals as bytes on a pipe. The handler does nothing but write the signal's
// number, so the signals that would end the program (SIGINT, SIGQUIT, SIGTERM,
// SIGHUP) or stop it (SIGTSTP) are turned into input that the front-end reads
// with the terminal's bytes and decides about on its own thread. SIGWINCH
// (the terminal was resized) arrives the same way.
#pragma once

#include <csignal>
#include <vector>

namespace norvane::platform::shell {

class SignalPipe {
 public:
  // Installs the handlers; one SignalPipe at a time per process.
  SignalPipe();
  // Restores the handlers that were there before.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  bool Ok() const { return readFd_ >= 0; }
  // Readable when a signal has arrived; non-blocking.
  int Fd() const { return readFd_; }
  // Takes the signals that arrived, in order.
  std::vector<int> Take();

  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH};

 private:
  int readFd_ = -1;
  struct sigaction previous_[sizeof kSignals / sizeof kSignals[0]] = {};
  bool installed_ = false;
};

}  // namespace norvane::platform::shell
