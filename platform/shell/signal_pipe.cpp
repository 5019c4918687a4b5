/*
 * The constructor opens a pipe and hooks kSignals, OnSignal writes each signal's number into it,
 * and Take drains the numbers in the reader. The write end is a file-wide atomic because a handler
 * is given no object.
 */
#include "platform/shell/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace norvane::platform::shell {
namespace {

std::atomic<int> writeFd{-1};

void OnSignal(int signal) {
  const int saved = errno;
  const int fd = writeFd.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe drops the byte: the same signal is already waiting.
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readFd_ = fds[0];
  // Stored before the handlers go in, so the first signal already finds the pipe.
  writeFd.store(fds[1]);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  std::size_t i = 0;
  for (int signal : kSignals) sigaction(signal, &action, &previous_[i++]);
  installed_ = true;
}

SignalPipe::~SignalPipe() {
  if (installed_) {
    std::size_t i = 0;
    // Done before the write end closes, so no late signal writes to a closed descriptor.
    for (int signal : kSignals) sigaction(signal, &previous_[i++], nullptr);
  }
  const int fd = writeFd.exchange(-1);
  if (fd >= 0) close(fd);
  if (readFd_ >= 0) close(readFd_);
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  if (readFd_ < 0) return signals;
  unsigned char buffer[64];
  while (true) {
    // An empty pipe gives -1 instead of blocking, which ends the loop.
    const ssize_t n = read(readFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) signals.push_back(buffer[i]);
  }
  return signals;
}

}  // namespace norvane::platform::shell
