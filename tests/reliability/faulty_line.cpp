/*
 * Puts a Peer between the host and each port of the simulated handset, standing in for either side
 * towards the other. Chunks both ways go through Pass, which counts them, applies the scheduled
 * faults and returns what is left to forward. The host's bytes are watched before the faults touch
 * them, the handset's after, so a NAK counts only if it got through the line. One mutex guards the
 * counters and the frame state, and is released before a chunk is forwarded.
 */
#include "tests/reliability/faulty_line.h"

#include <algorithm>

#include "platform/clock/clock.h"

namespace norvane::reliability {
namespace {

constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kNak = 0x15;
constexpr std::size_t kFrameSize = 1028;

// Noise leans on the bytes that mean something to one side or the other.
constexpr std::uint8_t kTelling[] = {0x06, 0x15, 0x18, 0x04, 0x01, '>', '\r', '\n', 0x00, 'x'};

int Slot(sim::PortKind port) {
  return port == sim::PortKind::kData ? 0 : 1;
}

}  // namespace

class FaultyLine::Peer final : public platform::InProcessPeer, public platform::HostChannel {
 public:
  Peer(FaultyLine& line, int port, platform::InProcessPeer* inner)
      : line_(line), port_(port), inner_(inner) {}

  // InProcessPeer: the host's side.
  bool OnHostOpen(platform::HostChannel& channel) override {
    // Set before the inner open, so that bytes the handset sends while opening already have a way
    // to the host; a refused open takes it back.
    host_ = &channel;
    if (!inner_->OnHostOpen(*this)) {
      host_ = nullptr;
      return false;
    }
    line_.PortOpened(port_);
    return true;
  }
  void OnHostClose() override {
    inner_->OnHostClose();
    host_ = nullptr;
  }
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override {
    std::vector<std::uint8_t> bytes(data, data + size);
    line_.WatchHostBytes(port_, bytes);
    bytes = line_.Pass(port_, Direction::kToHandset, bytes.data(), bytes.size());
    if (!bytes.empty()) inner_->OnHostWrite(bytes.data(), bytes.size());
  }
  void OnHostDtr(bool raised) override { inner_->OnHostDtr(raised); }

  // HostChannel: the handset's side.
  void SendToHost(const std::uint8_t* data, std::size_t size) override {
    // With no host on the port the bytes vanish without counting as a chunk.
    if (host_ == nullptr) return;
    const std::vector<std::uint8_t> bytes = line_.Pass(port_, Direction::kToHost, data, size);
    if (bytes.empty()) return;
    // Noted before the host gets the bytes: its repeat may follow at once and must find the NAK
    // flag set.
    line_.WatchDelivered(port_, bytes);
    host_->SendToHost(bytes.data(), bytes.size());
  }
  void Hangup() override {
    if (host_ != nullptr) host_->Hangup();
  }

 private:
  FaultyLine& line_;
  const int port_;
  platform::InProcessPeer* inner_;
  platform::HostChannel* host_ = nullptr;
};

FaultyLine::FaultyLine(const FaultSchedule& schedule, int dataPort, int modemPort)
    : schedule_(schedule), dataPort_(dataPort), modemPort_(modemPort) {}

FaultyLine::~FaultyLine() {
  for (int port : {dataPort_, modemPort_}) {
    platform::UnregisterInProcessDevice("COM" + std::to_string(port));
  }
}

void FaultyLine::Register(const std::string& portName, platform::InProcessPeer* peer) {
  std::lock_guard lock(mutex_);
  const int slot = portName == "COM" + std::to_string(dataPort_) ? 0 : 1;
  // A port registered again gets a new peer, but its chunk numbers run on, since the counters
  // belong to the slot.
  peers_.push_back(std::make_unique<Peer>(*this, slot, peer));
  platform::RegisterInProcessDevice(portName, peers_.back().get());
}

void FaultyLine::Unregister(const std::string& portName) {
  platform::UnregisterInProcessDevice(portName);
}

std::vector<std::uint8_t> FaultyLine::Pass(int port, Direction direction, const std::uint8_t* data,
                                           std::size_t size) {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint32_t chunk =
      direction == Direction::kToHost ? ++counters_.toHost[port] : ++counters_.toHandset[port];
  const std::uint64_t now = platform::TheClock().Now();
  for (const Fault& f : schedule_.faults) {
    if (Slot(f.port) != port || f.chunk != chunk) continue;
    if (f.kind == FaultKind::kLineSilence && direction == Direction::kToHost) {
      // Silence begins with the named chunk itself: with Now() at 10000 and ms 3000, chunks are
      // lost up to 12999 and pass again at 13000. The max keeps a shorter silence from cutting a
      // longer one short.
      counters_.silentUntil[port] = std::max(counters_.silentUntil[port], now + f.ms);
    } else if (f.kind == FaultKind::kLineNoise && f.direction == direction) {
      SeedSequence noise(f.noiseSeed);
      std::vector<std::uint8_t> extra;
      for (std::uint32_t i = 0; i < f.count; ++i) {
        extra.push_back(noise.Below(2) == 0 ? kTelling[noise.Below(std::size(kTelling))]
                                            : static_cast<std::uint8_t>(noise.Next()));
      }
      // For a chunk of 10 bytes Below(11) gives 0 to 10, so the noise can land before, inside or
      // after it.
      const std::size_t at =
          bytes.empty() ? 0 : noise.Below(static_cast<std::uint32_t>(bytes.size() + 1));
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
    } else if (f.kind == FaultKind::kLineDrop && f.direction == direction) {
      // Bytes go from the front, at most the whole chunk. Faults on one chunk act in schedule
      // order, so noise joined earlier can be lost here.
      bytes.erase(bytes.begin(), bytes.begin() + std::min<std::size_t>(f.count, bytes.size()));
    }
  }
  if (cut_ || (direction == Direction::kToHost && now < counters_.silentUntil[port])) bytes.clear();
  return bytes;
}

void FaultyLine::Cut() {
  std::lock_guard lock(mutex_);
  cut_ = true;
}

void FaultyLine::PortOpened(int port) {
  std::lock_guard lock(mutex_);
  if (port != 0) return;
  frame_.clear();
  lastFrame_.clear();
  nakSinceLastFrame_ = false;
}

void FaultyLine::WatchDelivered(int port, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  if (port == 0 && std::find(bytes.begin(), bytes.end(), kNak) != bytes.end()) {
    nakSinceLastFrame_ = true;
  }
}

// The host writes whole frames (1028 bytes from SOH) and single end bytes.
void FaultyLine::WatchHostBytes(int port, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  if (port != 0) return;
  for (const std::uint8_t b : bytes) {
    // Only SOH starts a frame; once inside one, every byte belongs to it, so a 0x04 there ends no
    // transfer.
    if (frame_.empty() && b != kSoh) {
      if (b == kEot) lastFrame_.clear();  // a transfer ended: the next block 1 is a new one
      continue;
    }
    frame_.push_back(b);
    if (frame_.size() < kFrameSize) continue;
    // A command header ("VER", "SH") begins an exchange of its own: it is
    // never a repeat, whatever went before it.
    const auto tag = frame_.begin() + 3 + 92;
    const bool command = std::equal(tag, tag + 4, "VER ") || std::equal(tag, tag + 4, "SH  ");
    if (command) lastFrame_.clear();
    // Block 5, a delivered NAK, then block 5 again makes one repeat; without the NAK it makes
    // none.
    if (!lastFrame_.empty() && frame_[1] == lastFrame_[1] && nakSinceLastFrame_) {
      ++repeats_;
      if (frame_ != lastFrame_ && violations_.size() < 8) {
        violations_.push_back("block " + std::to_string(frame_[1]) +
                              " repeated after a NAK differs from its first send");
      }
    }
    lastFrame_.swap(frame_);
    frame_.clear();
    nakSinceLastFrame_ = false;
  }
}

std::vector<std::string> FaultyLine::Violations() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> v = violations_;
  // Ask only when the host has finished writing: in mid-run a frame still being written is
  // reported too.
  if (!frame_.empty()) v.push_back("the host left a block frame unfinished");
  return v;
}

std::uint32_t FaultyLine::repeats() const {
  std::lock_guard lock(mutex_);
  return repeats_;
}

}  // namespace norvane::reliability
