// What the fuzz targets of the protocol objects share: a far end on an
// in-process device that plays a script of handset bytes decoded from the
// fuzz input, a link opened on it, a window, and the virtual clock.
//
// A script is a list of events, each sent when its moment comes:
//   one header byte h, then (h & 0x0F) bytes (0 to 14), or a hang-up when
//   (h & 0x0F) is 15;
//   h & 0x80: the moment is the host's next write after the event before;
//   otherwise (h >> 4) & 7 picks a pause after the event before:
//   0, 1, 10 or 250 ms, 1, 15, 29.5 or 61 s.
// A script that ends leaves the handset silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/comm_link.h"
#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"
#include "platform/win/win.h"

namespace norvane::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct ScriptEvent {
  bool afterWrite = false;
  std::uint32_t pauseMs = 0;
  bool hangup = false;
  Bytes bytes;
};

std::vector<ScriptEvent> ParseScript(const std::uint8_t* data, std::size_t size);

// What crossed the line, in the order the far end saw it.
struct LineEntry {
  bool fromHost;  // a write of the host, else bytes sent to it (or a hang-up)
  std::uint64_t time;
  Bytes bytes;
  bool hangup = false;
};

class ScriptPeer final : public platform::InProcessPeer, public platform::TimedSource {
 public:
  ScriptPeer(platform::VirtualClock& clock, std::vector<ScriptEvent> script);
  ~ScriptPeer() override;

  bool OnHostOpen(platform::HostChannel& channel) override;
  void OnHostClose() override;
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override;

  std::uint64_t NextDue() override;
  void Fire(std::uint64_t now) override;

  const std::vector<LineEntry>& line() const { return line_; }
  // The time of the last bytes sent to the host (the start when none).
  std::uint64_t lastSent() const { return lastSent_; }

 private:
  void Play(std::uint64_t now);  // the current event, then arm the next
  void Arm(std::uint64_t now);

  platform::VirtualClock& clock_;
  std::vector<ScriptEvent> script_;
  std::size_t next_ = 0;
  std::uint64_t due_ = platform::kForever;  // of a timed event
  bool waitingForWrite_ = false;
  platform::HostChannel* channel_ = nullptr;
  bool hungUp_ = false;
  std::vector<LineEntry> line_;
  std::uint64_t lastSent_ = 0;
};

class NullWindow : public platform::WindowProcedure {
 public:
  platform::LRESULT HandleMessage(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM) override {
    if (message == progressMessage) progress.push_back(static_cast<std::uint32_t>(wParam));
    return 0;
  }
  platform::UINT progressMessage = 0;
  std::vector<std::uint32_t> progress;
};

// One exchange's world: clock, window, far end on COM5 and an open link.
class ProtocolWorld {
 public:
  explicit ProtocolWorld(std::vector<ScriptEvent> script);
  ~ProtocolWorld();

  platform::HWND window() const { return window_; }
  link::CommLink& link() { return link_; }
  ScriptPeer& peer() { return *peer_; }
  NullWindow& procedure() { return procedure_; }
  std::uint64_t Now() const { return clock_->Now(); }
  std::uint64_t start() const { return start_; }

  // The run ended in time: at most `period` after the last bytes the handset
  // sent (or the start), give or take the sender's own pauses (`extraMs`).
  void CheckBound(std::uint32_t period, std::uint32_t extraMs) const;
  // With NORVANE_FUZZ_DEBUG set: the line and the outcome on stderr (to look
  // at a saved input).
  void Dump(std::uint32_t result) const;

 private:
  std::shared_ptr<platform::VirtualClock> clock_;
  platform::ScopedClock installed_;
  std::unique_ptr<ScriptPeer> peer_;
  NullWindow procedure_;
  platform::HWND window_;
  link::CommLink link_;
  std::uint64_t start_;
};

}  // namespace norvane::fuzz
