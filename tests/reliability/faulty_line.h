// The line between the host and the simulated handset, with its faults: a
// device table that the in-process handset registers its ports with, which
// puts each port behind a peer of its own. That peer passes the traffic on
// both ways, changes the chunks that the schedule names (noise joins them,
// bytes are lost, the line falls silent for a while), and watches what the
// host sends to the loader: every block frame that the host repeats after it
// received a NAK must be the frame it sent before.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dev/in_process_peer.h"
#include "sim/in_process_handset.h"
#include "tests/reliability/fault_schedule.h"

namespace norvane::reliability {

class FaultyLine final : public sim::DeviceTable {
 public:
  FaultyLine(const FaultSchedule& schedule, int dataPort, int modemPort);
  ~FaultyLine() override;
  FaultyLine(const FaultyLine&) = delete;
  FaultyLine& operator=(const FaultyLine&) = delete;

  // sim::DeviceTable
  void Register(const std::string& portName, platform::InProcessPeer* peer) override;
  void Unregister(const std::string& portName) override;

  // From now on the line carries nothing either way (a run past its bound is
  // brought to its end).
  void Cut();

  // What went wrong on the host's side of the line, for the run's report.
  std::vector<std::string> Violations() const;
  // Block frames the host repeated after a NAK (each checked).
  std::uint32_t repeats() const;

 private:
  class Peer;
  friend class Peer;

  struct Counters {
    std::uint32_t toHost[2] = {0, 0};
    std::uint32_t toHandset[2] = {0, 0};
    std::uint64_t silentUntil[2] = {0, 0};
  };

  // The chunk after the line's faults; `port` 0 data, 1 modem.
  std::vector<std::uint8_t> Pass(int port, Direction direction, const std::uint8_t* data,
                                 std::size_t size);
  void WatchHostBytes(int port, const std::vector<std::uint8_t>& bytes);
  void WatchDelivered(int port, const std::vector<std::uint8_t>& bytes);
  void PortOpened(int port);

  const FaultSchedule schedule_;
  const int dataPort_;
  const int modemPort_;
  mutable std::recursive_mutex mutex_;
  Counters counters_;
  bool cut_ = false;
  // Every peer made lives to the end: a host may still close a handle on a
  // port the handset has withdrawn.
  std::vector<std::unique_ptr<Peer>> peers_;

  // The loader's side of the data port, as the host wrote it.
  std::vector<std::uint8_t> frame_;      // the frame being written
  std::vector<std::uint8_t> lastFrame_;  // the last whole frame
  bool nakSinceLastFrame_ = false;
  std::uint32_t repeats_ = 0;
  std::vector<std::string> violations_;
};

}  // namespace norvane::reliability
