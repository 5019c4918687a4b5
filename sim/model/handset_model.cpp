/*
 * Joins the loader and the command line into one handset that acts only when called. The byte
 * handlers first run what is due, then pass the bytes on; Step fires restarts, announcements and
 * the timers of both parts at their due times. Results are queued in output_, except bytes that a
 * sink takes at once. A restart has two stages: a call sets withdrawDue_, and when that time comes
 * Step withdraws both ports, switches the mode and plans their return. Silence and unplugging are
 * one-way flags.
 */
#include "sim/model/handset_model.h"

#include <algorithm>
#include <utility>

namespace norvane::sim {

namespace {

// Noise that no exchange can take for an answer: no control byte of the
// loader, no prompt, no line end.
constexpr std::uint8_t kGarbage[] = {'C', 0x00, 0xFF, '~', 0x80, 'z'};

const char* PointName(SilencePoint point) {
  switch (point) {
    case SilencePoint::kNone:
      return "none";
    case SilencePoint::kStart:
      return "power-up";
    case SilencePoint::kReset:
      return "the reset header";
    case SilencePoint::kReboot:
      return "reboot loader";
    case SilencePoint::kVersion:
      return "the VER header";
    case SilencePoint::kBlock:
      return "the block";
    case SilencePoint::kPreloader:
      return "the preloader phase";
    case SilencePoint::kFfs:
      return "the FFS phase";
    case SilencePoint::kSum:
      return "sum";
    case SilencePoint::kShipment:
      return "the shipment command";
    case SilencePoint::kFinalize:
      return "downloadfinalize";
  }
  return "?";
}

HandsetOptions Sanitized(HandsetOptions options) {
  // Every periodic event must move time on, or Advance would never end.
  Timing& t = options.timing;
  // Raises 0 to 1 ms. One-shot delays such as restartMs may stay 0, since their timers fire once
  // and then stand at kNever.
  t.progressIntervalMs = std::max<std::uint32_t>(t.progressIntervalMs, 1);
  t.nakIntervalMs = std::max<std::uint32_t>(t.nakIntervalMs, 1);
  t.frameTimeoutMs = std::max<std::uint32_t>(t.frameTimeoutMs, 1);
  t.blockTimeoutMs = std::max<std::uint32_t>(t.blockTimeoutMs, 1);
  return options;
}

}  // namespace

// Loader's constructor already reads options() through *this, so options_ must stay declared
// before loader_: members are built in declaration order, whatever this list says.
HandsetModel::HandsetModel(HandsetOptions options)
    : options_(Sanitized(std::move(options))), loader_(*this), commandLine_(*this) {
  for (const auto& image : options_.firmware) {
    // Goes into the flash but not into report_.images, so it does not count as new firmware in
    // LoaderReset.
    if (image) StoreImage(flash_, image->data(), image->size());
  }
}

int HandsetModel::Number(PortKind port) const {
  return port == PortKind::kData ? options_.dataPort : options_.modemPort;
}

void HandsetModel::PowerUp(std::uint64_t now) {
  Phase("power-up in rewrite mode");
  Reach(SilencePoint::kStart);
  announceDue_[Index(PortKind::kModem)] = now;
  announceDue_[Index(PortKind::kData)] = now + options_.faults.dataPortDelayMs;
  Advance(now);
}

void HandsetModel::OnPortOpened(PortKind port, std::uint64_t now) {
  if (!announced(port)) return;
  open_[Index(port)] = true;
  if (port == PortKind::kData) loader_.Open(now);
}

void HandsetModel::OnPortClosed(PortKind port, std::uint64_t /*now*/) {
  // A port that WithdrawAll removed is already marked closed, so the host's late close does
  // nothing.
  if (!open_[Index(port)]) return;
  open_[Index(port)] = false;
  if (port == PortKind::kData) loader_.Close();
}

void HandsetModel::OnDataBytes(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  if (!portOpen(PortKind::kData)) return;
  Advance(now);  // what was due before these bytes happens first
  // If Advance has just withdrawn the port, the loader is closed and ignores these bytes.
  loader_.Bytes(now, data, size);
}

void HandsetModel::OnModemBytes(std::uint64_t now, const std::uint8_t* data, std::size_t size) {
  if (!portOpen(PortKind::kModem)) return;
  Advance(now);
  commandLine_.Bytes(now, data, size);
}

std::uint64_t HandsetModel::NextDue() const {
  return std::min(
      {withdrawDue_, announceDue_[0], announceDue_[1], loader_.NextDue(), commandLine_.NextDue()});
}

// Each step runs at its own due time, not at `now`, so repeating timers keep their spacing: a 10
// ms timer first due at 10 fires at 10, 20 and 30 when this is called with 35.
void HandsetModel::Advance(std::uint64_t now) {
  for (std::uint64_t due = NextDue(); due <= now; due = NextDue()) Step(due);
}

void HandsetModel::Step(std::uint64_t now) {
  if (withdrawDue_ <= now) {
    withdrawDue_ = kNever;
    WithdrawAll();
    inLoader_ = nextInLoader_;
    imagesAtBoot_ = report_.images.size();
    Phase(inLoader_ ? "up in the loader" : "up in rewrite mode");
    // With a withdrawal at 1000, restartMs 500 and dataPortDelayMs 300, the modem port returns at
    // 1500 and the data port at 1800.
    announceDue_[Index(PortKind::kModem)] = now + options_.timing.restartMs;
    announceDue_[Index(PortKind::kData)] =
        now + options_.timing.restartMs + options_.faults.dataPortDelayMs;
  }
  for (PortKind port : {PortKind::kModem, PortKind::kData}) {
    if (announceDue_[Index(port)] <= now) {
      announceDue_[Index(port)] = kNever;
      Announce(port);
    }
  }
  if (loader_.NextDue() <= now) loader_.Advance(now);
  if (commandLine_.NextDue() <= now) commandLine_.Advance(now);
}

void HandsetModel::Announce(PortKind port) {
  if (unplugged_ || announced(port)) return;
  announced_[Index(port)] = true;
  output_.push_back(HandsetOutput{
      HandsetOutput::Kind::kAnnounce, port, Number(port), options_.faults.unopenable != port, {}});
}

void HandsetModel::WithdrawAll() {
  loader_.PowerOff();
  commandLine_.PowerOff();
  for (PortKind port : {PortKind::kData, PortKind::kModem}) {
    open_[Index(port)] = false;
    if (!announced(port)) continue;
    announced_[Index(port)] = false;
    output_.push_back(HandsetOutput{HandsetOutput::Kind::kWithdraw, port, Number(port), true, {}});
  }
}

std::vector<HandsetOutput> HandsetModel::TakeOutput() {
  std::vector<HandsetOutput> out;
  out.swap(output_);
  return out;
}

void HandsetModel::Send(PortKind port, std::vector<std::uint8_t> bytes, SendKind kind) {
  if (silent_ || !announced(port) || !portOpen(port) || bytes.empty()) return;
  if (options_.faults.garbage && kind == SendKind::kAnswer) {
    bytes.insert(bytes.begin(), std::begin(kGarbage), std::end(kGarbage));
  }
  if (sendSink_) {
    sendSink_(port, bytes);
    return;
  }
  // Joins only with the last entry, so bytes never move ahead of an announcement or withdrawal
  // queued in between.
  if (!output_.empty() && output_.back().kind == HandsetOutput::Kind::kSend &&
      output_.back().port == port) {
    auto& pending = output_.back().bytes;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    return;
  }
  output_.push_back(
      HandsetOutput{HandsetOutput::Kind::kSend, port, Number(port), true, std::move(bytes)});
}

void HandsetModel::Reach(SilencePoint point) {
  // silent_ is never cleared, so a restart brings the ports back but not the handset's answers.
  if (silent_ || options_.faults.silence != point || point == SilencePoint::kNone) return;
  silent_ = true;
  Phase(std::string("silent from ") + PointName(point));
}

void HandsetModel::Phase(std::string name) {
  report_.phases.push_back(std::move(name));
}

void HandsetModel::LoaderReset(std::uint64_t now) {
  // Images count from their accepted header block, finished or not. Up with 0 and now at 2 means a
  // restart; Step then records 2, so another reset does not restart again.
  if (report_.images.size() == imagesAtBoot_) return;  // nothing new: the loader just starts over
  // New firmware: the handset restarts into it, and comes up in rewrite mode
  // with its command line.
  Phase("restart");
  nextInLoader_ = false;
  withdrawDue_ = now + options_.timing.rebootDelayMs;
}

void HandsetModel::RebootIntoLoader(std::uint64_t now) {
  Phase("reboot into the loader");
  nextInLoader_ = true;
  withdrawDue_ = now + options_.timing.rebootDelayMs;
}

void HandsetModel::Unplug(std::uint64_t /*now*/) {
  unplugged_ = true;
  // Drops a pending restart too, which would otherwise plan new announcements. The loader may be
  // on the call stack here while WithdrawAll clears its state, hence its kGone verdict.
  withdrawDue_ = kNever;
  announceDue_ = {kNever, kNever};
  report_.outcome = Outcome::kUnplugged;
  WithdrawAll();
}

}  // namespace norvane::sim
