/*
 * Plays fuzz bytes as timed handset traffic against a link on virtual time. ParseScript decodes
 * the events, and ScriptPeer keeps one of them pending, released by the clock through Fire or by a
 * host write through OnHostWrite. Play then sends it and arms the next. What crosses the line is
 * recorded with its time, for Dump and for the targets' checks.
 */
#include "fuzz/protocol_harness.h"

#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace norvane::fuzz {
namespace {

constexpr std::uint32_t kPauses[] = {0, 1, 10, 250, 1000, 15000, 29500, 61000};
constexpr unsigned kPort = 5;

}  // namespace

std::vector<ScriptEvent> ParseScript(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptEvent> script;
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t h = data[i++];
    ScriptEvent e;
    e.afterWrite = (h & 0x80) != 0;
    // Three bits index the eight pauses, so no header can overrun the table: 0x53 gives index 5,
    // 15000 ms, then 3 bytes.
    e.pauseMs = kPauses[(h >> 4) & 7];
    const std::size_t n = h & 0x0F;
    if (n == 15) {
      e.hangup = true;
    } else {
      // An input that ends inside an event yields a shorter event.
      const std::size_t take = std::min(n, size - i);
      e.bytes.assign(data + i, data + i + take);
      i += take;
    }
    script.push_back(std::move(e));
  }
  return script;
}

ScriptPeer::ScriptPeer(platform::VirtualClock& clock, std::vector<ScriptEvent> script)
    : clock_(clock), script_(std::move(script)), lastSent_(clock.Now()) {
  Arm(clock.Now());
  clock_.AddTimedSource(this);
}

ScriptPeer::~ScriptPeer() {
  clock_.RemoveTimedSource(this);
}

bool ScriptPeer::OnHostOpen(platform::HostChannel& channel) {
  channel_ = &channel;
  return true;
}

void ScriptPeer::OnHostClose() {
  channel_ = nullptr;
}

void ScriptPeer::OnHostWrite(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t now = clock_.Now();
  line_.push_back(LineEntry{true, now, Bytes(data, data + size)});
  if (waitingForWrite_) Play(now);
}

std::uint64_t ScriptPeer::NextDue() {
  return due_;
}

void ScriptPeer::Fire(std::uint64_t now) {
  // Cleared first, because Arm leaves due_ alone when the script has ended or the next event
  // awaits a write; the old moment would stay due.
  due_ = platform::kForever;
  Play(now);
}

void ScriptPeer::Play(std::uint64_t now) {
  waitingForWrite_ = false;
  // In range because Arm sets a trigger only while events remain. An event that meets a closed
  // port or follows a hang-up is used up unrecorded.
  const ScriptEvent& e = script_[next_++];
  // After a hang-up nothing reaches the host any more.
  if (channel_ != nullptr && !hungUp_) {
    if (e.hangup) {
      hungUp_ = true;
      line_.push_back(LineEntry{false, now, {}, true});
      channel_->Hangup();
    } else if (!e.bytes.empty()) {
      line_.push_back(LineEntry{false, now, e.bytes});
      // A hang-up does not move this time, so CheckBound counts from real bytes only.
      lastSent_ = now;
      channel_->SendToHost(e.bytes.data(), e.bytes.size());
    }
  }
  Arm(now);
}

void ScriptPeer::Arm(std::uint64_t now) {
  if (next_ >= script_.size()) return;
  if (script_[next_].afterWrite) {
    waitingForWrite_ = true;
  } else {
    due_ = now + script_[next_].pauseMs;
  }
}

ProtocolWorld::ProtocolWorld(std::vector<ScriptEvent> script)
    : clock_(std::make_shared<platform::VirtualClock>(1000000)),
      installed_(clock_),
      peer_(std::make_unique<ScriptPeer>(*clock_, std::move(script))),
      window_(platform::CreateWindowHandle(&procedure_)),
      start_(clock_->Now()) {
  // Registered before the open, which looks for the far end under this name; kPort must match it.
  platform::RegisterInProcessDevice("COM5", peer_.get());
  FUZZ_CHECK(link_.Open(kPort, 9600) == 0);
}

// The link closes while the peer still exists, and the peer leaves the clock before clock_ is
// released.
ProtocolWorld::~ProtocolWorld() {
  link_.Close();
  platform::UnregisterInProcessDevice("COM5");
  platform::DestroyWindow(window_);
  // Bytes the script still had for a closed port go nowhere.
  peer_.reset();
}

void ProtocolWorld::Dump(std::uint32_t result) const {
  if (std::getenv("NORVANE_FUZZ_DEBUG") == nullptr) return;
  std::fprintf(stderr, "start %llu end %llu result 0x%X\n", static_cast<unsigned long long>(start_),
               static_cast<unsigned long long>(clock_->Now()), result);
  for (const LineEntry& e : peer_->line()) {
    std::fprintf(stderr, "  %8llu %s %zu:", static_cast<unsigned long long>(e.time - start_),
                 e.fromHost ? "host  "
                 : e.hangup ? "hangup"
                            : "device",
                 e.bytes.size());
    for (std::size_t i = 0; i < e.bytes.size() && i < 16; ++i)
      std::fprintf(stderr, " %02x", e.bytes[i]);
    std::fprintf(stderr, "\n");
  }
  for (const std::uint32_t p : procedure_.progress) std::fprintf(stderr, "  progress %u\n", p);
}

// With period 30000 and extraMs 20, the run must end within 30120 ms of the last bytes.
void ProtocolWorld::CheckBound(std::uint32_t period, std::uint32_t extraMs) const {
  // Every write costs its 10 ms pause; a run may write a few times after the
  // handset's last bytes (a block, the end byte) before it waits.
  FUZZ_CHECK(clock_->Now() <= peer_->lastSent() + period + extraMs + 100);
}

}  // namespace norvane::fuzz
