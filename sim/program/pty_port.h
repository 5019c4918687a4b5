// One port of the handset on a pty pair: the host opens the slave, as it
// opens a USB serial device; the simulator holds the master.
//
// Linux tells the master when no slave is open (poll reports POLLHUP, reads
// fail with EIO), but only once a slave has been opened and closed, so the
// pair is opened and closed once at creation. From then on POLLHUP going away
// means the host opened the port, and coming back that it closed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace norvane::sim {

class PtyPort {
 public:
  // `openable` false: the slave stays locked and every open of it fails,
  // as on a port that is announced but cannot be opened.
  static std::unique_ptr<PtyPort> Create(bool openable, std::string* error);
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  int fd() const { return master_; }
  const std::string& slavePath() const { return slave_; }

  // Does a host hold the slave open now?
  bool HostAttached() const;
  // What the host wrote, without waiting; empty when nothing came. Valid
  // until the next Read: the storage is kept, so a frame costs no allocation.
  std::span<const std::uint8_t> Read();
  // Queues bytes for the host and writes what the pty takes now.
  void Write(const std::vector<std::uint8_t>& bytes);
  // Writes more of the queue; poll for POLLOUT while pending() is true.
  void Flush();
  bool pending() const { return !queue_.empty(); }
  // Drops what the host has not taken yet (it closed the port).
  void Discard() { queue_.clear(); }

 private:
  PtyPort(int master, std::string slave, bool openable)
      : master_(master), slave_(std::move(slave)), openable_(openable) {}

  int master_;
  std::string slave_;
  bool openable_;
  std::vector<std::uint8_t> queue_;
  std::unique_ptr<std::uint8_t[]> received_;
  std::size_t capacity_ = 0;
};

}  // namespace norvane::sim
