#include "sim/program/pty_handset.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace norvane::sim {

namespace {

// After "downloadfinalize" the host closes the modem port within a few
// seconds; a host that never does is not waited for longer than this.
constexpr std::uint64_t kFinalizeGraceMs = 15000;

// How often, in real milliseconds, a port nobody holds is looked at for a
// host that opened it. Ports a host holds are watched by poll.
constexpr double kLookMs = 2;

}  // namespace

PtyHandset::PtyHandset(HandsetOptions options, UsbDriver& driver, platform::Clock& clock,
                       double scale, bool exitAfterFinalize)
    : model_(std::move(options)),
      driver_(driver),
      clock_(clock),
      scale_(scale > 0 ? scale : 1),
      exitAfterFinalize_(exitAfterFinalize) {
  model_.SetSendSink([this](PortKind port, const std::vector<std::uint8_t>& bytes) {
    if (const auto& pty = ptys_[Slot(port)]) pty->Write(bytes);
  });
}

PtyHandset::~PtyHandset() {
  Stop();
}

bool PtyHandset::Start(std::string* error) {
  model_.PowerUp(clock_.Now());
  return Perform(error);
}

bool PtyHandset::Perform(std::string* error) {
  std::vector<HandsetOutput> outputs = model_.TakeOutput();
  // A restarting or unplugged handset is gone from the bus at once: every
  // port it withdraws hangs up before the driver rewrites the registry and
  // the links, which syncs a file to disk and may take long on a busy
  // machine. A host must not find one of its ports still open meanwhile,
  // nor write into it what the handset, already restarting, never reads.
  for (const HandsetOutput& out : outputs) {
    if (out.kind != HandsetOutput::Kind::kWithdraw) continue;
    ptys_[Slot(out.port)].reset();
    attached_[Slot(out.port)] = false;
  }
  for (HandsetOutput& out : outputs) {
    const std::size_t slot = Slot(out.port);
    switch (out.kind) {
      case HandsetOutput::Kind::kSend:
        break;  // bytes leave through the send sink as soon as they are sent
      case HandsetOutput::Kind::kAnnounce:
        ptys_[slot] = PtyPort::Create(out.openable, error);
        if (!ptys_[slot]) return false;
        attached_[slot] = false;
        if (!driver_.Announce(out.port, out.number, ptys_[slot]->slavePath(), error)) return false;
        break;
      case HandsetOutput::Kind::kWithdraw:
        ptys_[slot].reset();  // one announced since, in the same batch
        attached_[slot] = false;
        if (!driver_.Withdraw(out.port, out.number, error)) return false;
        break;
    }
  }
  return true;
}

void PtyHandset::LookForHosts(std::uint64_t now) {
  if (now < nextLook_) return;
  nextLook_ = now + LookInterval();
  for (PortKind port : {PortKind::kData, PortKind::kModem}) {
    const std::size_t slot = Slot(port);
    if (!ptys_[slot] || attached_[slot] || !ptys_[slot]->HostAttached()) continue;
    attached_[slot] = true;
    model_.OnPortOpened(port, now);
  }
}

void PtyHandset::HostLeft(PortKind port, std::uint64_t now) {
  const std::size_t slot = Slot(port);
  attached_[slot] = false;
  ptys_[slot]->Discard();
  model_.OnPortClosed(port, now);
}

std::uint64_t PtyHandset::LookInterval() const {
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scale_ * kLookMs));
}

bool PtyHandset::Pass(int maxWaitMs, std::string* error) {
  std::uint64_t now = clock_.Now();
  model_.Advance(now);
  LookForHosts(now);
  if (!Perform(error)) return false;

  // A port nobody holds reports POLLHUP at once: LookForHosts watches it
  // instead, and poll only the ports a host holds, whose hang-up it reports
  // beside their bytes.
  std::array<pollfd, 2> fds{};
  std::array<PortKind, 2> kinds{};
  std::array<const PtyPort*, 2> polled{};
  std::size_t count = 0;
  bool looking = false;
  for (PortKind port : {PortKind::kData, PortKind::kModem}) {
    const std::size_t slot = Slot(port);
    if (!ptys_[slot]) continue;
    if (!attached_[slot]) {
      looking = true;
      continue;
    }
    fds[count] = pollfd{ptys_[slot]->fd(),
                        static_cast<short>(POLLIN | (ptys_[slot]->pending() ? POLLOUT : 0)), 0};
    kinds[count] = port;
    polled[count] = ptys_[slot].get();
    ++count;
  }
  // Clock ticks run `scale_` times faster than real time; a fast clock needs
  // waits finer than a millisecond.
  double waitMs = maxWaitMs;
  std::uint64_t due = model_.NextDue();
  if (looking) due = std::min(due, nextLook_);
  if (due != kNever) {
    const double ticks = due > now ? static_cast<double>(due - now) : 0.0;
    waitMs = std::min(waitMs, ticks / scale_);
  }
  const auto waitNs = static_cast<long long>(waitMs * 1e6);
  const timespec timeout{static_cast<time_t>(waitNs / 1000000000),
                         static_cast<long>(waitNs % 1000000000)};
  if (::ppoll(fds.data(), count, &timeout, nullptr) < 0 && errno != EINTR) {
    *error = std::string("ppoll: ") + std::strerror(errno);
    return false;
  }
  now = clock_.Now();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t slot = Slot(kinds[i]);
    // What an earlier port's bytes did may have withdrawn this one.
    if (ptys_[slot].get() != polled[i]) continue;
    PtyPort& pty = *ptys_[slot];
    if (fds[i].revents & POLLOUT) pty.Flush();
    if (fds[i].revents & POLLIN) {
      // What the host wrote before it let go is taken before the hang-up.
      const std::span<const std::uint8_t> bytes = pty.Read();
      if (!bytes.empty()) {
        if (kinds[i] == PortKind::kData) {
          model_.OnDataBytes(now, bytes.data(), bytes.size());
        } else {
          model_.OnModemBytes(now, bytes.data(), bytes.size());
        }
        if (!Perform(error)) return false;
        if (ptys_[slot].get() != polled[i]) continue;
      }
    }
    if ((fds[i].revents & POLLHUP) != 0) HostLeft(kinds[i], now);
  }
  return true;
}

bool PtyHandset::finished() {
  if (model_.unplugged()) return true;
  if (!exitAfterFinalize_ || model_.report().outcome != Outcome::kFinalized) return false;
  const std::uint64_t now = clock_.Now();
  if (!finalizedSeen_) {
    finalizedSeen_ = true;
    finalizedAt_ = now;
  }
  return !model_.portOpen(PortKind::kModem) || now - finalizedAt_ >= kFinalizeGraceMs;
}

void PtyHandset::Stop() {
  for (PortKind port : {PortKind::kData, PortKind::kModem}) {
    const std::size_t slot = Slot(port);
    if (!ptys_[slot]) continue;
    ptys_[slot].reset();
    std::string error;
    driver_.Withdraw(
        port, port == PortKind::kData ? model_.options().dataPort : model_.options().modemPort,
        &error);
  }
}

}  // namespace norvane::sim
