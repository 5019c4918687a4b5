// The simulated handset's loader on a pty pair, served by a thread of the
// benchmark: the far end of an image transfer. The handset has already been
// rebooted into its loader, keeps real time whatever the process's clock,
// answers without latency, asks for block 1 every
// millisecond until it comes (so that a transfer starts as soon as it looks
// for the NAK), and its data port is COM`number`, linked under dosdevices in
// the machine prefix, where the system's link opens it as it opens a USB
// serial device.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "bench/stopwatch.h"
#include "sim/model/handset_model.h"
#include "sim/program/pty_port.h"

namespace norvane::bench {

class LoaderOnPty {
 public:
  explicit LoaderOnPty(int number);
  ~LoaderOnPty();
  LoaderOnPty(const LoaderOnPty&) = delete;
  LoaderOnPty& operator=(const LoaderOnPty&) = delete;

  // Makes the pty pair and its link and starts serving.
  bool Start(std::string* error);
  // Waits, at most `maxWaitMs` of real time, until the loader has taken
  // `count` images whole, end byte included. The sender does not wait for
  // the answer to its last block, so a host that closes the port as soon as
  // its transfer returns may take the last block away with it.
  bool WaitForImages(std::size_t count, int maxWaitMs);
  // Stops serving and tells what the loader took.
  sim::HandsetReport Stop();
  // CPU time (user and system) of the thread that serves, so far; 0 once
  // it has stopped.
  double ServerCpuSeconds();

 private:
  void Serve();
  void Perform();
  std::uint64_t Now() const;

  const int number_;
  sim::HandsetModel model_;
  std::unique_ptr<sim::PtyPort> pty_;
  std::string link_;
  std::uint64_t timeBase_ = 0;
  Stopwatch realTime_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> completeImages_{0};
  std::thread thread_;
};

}  // namespace norvane::bench
