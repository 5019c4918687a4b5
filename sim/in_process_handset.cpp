/*
 * Joins the handset model to the host's ports and the virtual clock. Host calls enter through a
 * Port and run on the model in WithModel, timed work enters through Fire, and both hand the
 * model's outputs to Perform. Inside a host call, an announcement or withdrawal is queued together
 * with whatever follows it, and nextDue_ is set to the present so that the clock fires for it. The
 * mutex is recursive because a Port method holds it when WithModel takes it again; nextDue_ is
 * atomic because the clock reads it without the lock.
 */
#include "sim/in_process_handset.h"

#include <utility>

namespace norvane::sim {

namespace {

std::size_t Slot(PortKind port) {
  return port == PortKind::kData ? 0 : 1;
}

}  // namespace

// One announcement of a port, not the port for good: withdrawn_ is never reset, and a new
// announcement makes a new object.
class InProcessHandset::Port final : public platform::InProcessPeer {
 public:
  Port(InProcessHandset& owner, PortKind kind, std::string name, bool openable)
      : owner_(owner), kind_(kind), name_(std::move(name)), openable_(openable) {}

  bool OnHostOpen(platform::HostChannel& channel) override {
    std::lock_guard lock(owner_.mutex_);
    // A COM port is opened by one handle at a time.
    if (withdrawn_ || !openable_ || channel_ != nullptr) return false;
    // Set before the model hears of the opening, so that bytes it sends in reply already have a
    // channel.
    channel_ = &channel;
    owner_.WithModel([&](HandsetModel& m, std::uint64_t now) { m.OnPortOpened(kind_, now); });
    return true;
  }

  void OnHostClose() override {
    std::lock_guard lock(owner_.mutex_);
    if (channel_ == nullptr) return;
    // Cleared first, so that output caused by the closing is not sent into the channel that is
    // going away.
    channel_ = nullptr;
    // A late close of an old handle must not tell the model that the newly announced port of the
    // same kind was closed.
    if (withdrawn_) return;
    owner_.WithModel([&](HandsetModel& m, std::uint64_t now) { m.OnPortClosed(kind_, now); });
  }

  void OnHostWrite(const std::uint8_t* data, std::size_t size) override {
    std::lock_guard lock(owner_.mutex_);
    if (channel_ == nullptr || withdrawn_) return;
    owner_.WithModel([&](HandsetModel& m, std::uint64_t now) {
      if (kind_ == PortKind::kData) {
        m.OnDataBytes(now, data, size);
      } else {
        m.OnModemBytes(now, data, size);
      }
    });
  }

  void Send(const std::vector<std::uint8_t>& bytes) {
    if (channel_ != nullptr && !withdrawn_) channel_->SendToHost(bytes.data(), bytes.size());
  }

  // The driver removes the port: a host holding it open is hung up.
  void Withdraw() {
    // Set before the hangup, so that a close or write it brings about no longer reaches the model.
    withdrawn_ = true;
    if (channel_ != nullptr) channel_->Hangup();
  }

  const std::string& name() const { return name_; }

 private:
  InProcessHandset& owner_;
  const PortKind kind_;
  const std::string name_;
  const bool openable_;
  bool withdrawn_ = false;
  platform::HostChannel* channel_ = nullptr;
};

InProcessHandset::InProcessHandset(HandsetOptions options, platform::VirtualClock& clock,
                                   DeviceTable& devices, std::string prefix)
    : model_(std::move(options)), clock_(clock), devices_(devices) {
  if (!prefix.empty()) {
    driver_ = std::make_unique<UsbDriver>(std::move(prefix), model_.options().faults.keys);
    std::string error;
    if (!driver_->Prepare(&error)) errors_.push_back(error);
  }
  // No host call is under way here, so the first announcements are carried out at once, before the
  // constructor returns.
  model_.PowerUp(clock_.Now());
  Perform(model_.TakeOutput());
  nextDue_.store(model_.NextDue());
  // Comes last, since the clock may call Fire from here on and needs the powered-up model and its
  // due time.
  clock_.AddTimedSource(this);
}

InProcessHandset::~InProcessHandset() {
  // Done before the lock is taken, because a Fire under way needs the same mutex to finish.
  clock_.RemoveTimedSource(this);
  std::lock_guard lock(mutex_);
  for (PortKind port : {PortKind::kData, PortKind::kModem}) {
    Port* current = current_[Slot(port)];
    if (current == nullptr) continue;
    current->Withdraw();
    devices_.Unregister(current->name());
    if (driver_) {
      // Dropped, as errors_ goes away with the handset.
      std::string error;
      driver_->Withdraw(
          port, port == PortKind::kData ? model_.options().dataPort : model_.options().modemPort,
          &error);
    }
  }
}

template <typename F>
void InProcessHandset::WithModel(F&& f) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = clock_.Now();
  // A count and not a flag: if sending to the host leads to another host call, the inner one's
  // return must not end the outer one's deferral.
  ++hostCalls_;
  f(model_, now);
  Perform(model_.TakeOutput());
  --hostCalls_;
  // Queued outputs are due now, whatever the model's own next time is; otherwise they would wait
  // for its next event.
  nextDue_.store(deferred_.empty() ? model_.NextDue() : now);
}

void InProcessHandset::Fire(std::uint64_t now) {
  std::lock_guard lock(mutex_);
  std::vector<HandsetOutput> deferred;
  // Emptied before Perform, which queues everything while deferred_ holds anything and would put
  // these outputs straight back.
  deferred.swap(deferred_);
  // The older outputs go before those of Advance, which keeps the order in which the model made
  // them.
  Perform(std::move(deferred));
  model_.Advance(now);
  Perform(model_.TakeOutput());
  nextDue_.store(model_.NextDue());
}

InProcessHandset::Port* InProcessHandset::Current(PortKind port) const {
  return current_[Slot(port)];
}

void InProcessHandset::Perform(std::vector<HandsetOutput> outputs) {
  for (HandsetOutput& out : outputs) {
    // Once one output waits, the later ones wait behind it, in order.
    if ((hostCalls_ > 0 && out.kind != HandsetOutput::Kind::kSend) || !deferred_.empty()) {
      deferred_.push_back(std::move(out));
      continue;
    }
    std::string error;
    switch (out.kind) {
      case HandsetOutput::Kind::kSend:
        // Bytes for a port that is not announced are dropped.
        if (Port* port = Current(out.port)) port->Send(out.bytes);
        break;
      case HandsetOutput::Kind::kAnnounce: {
        const std::string name = "COM" + std::to_string(out.number);
        ports_.push_back(std::make_unique<Port>(*this, out.port, name, out.openable));
        current_[Slot(out.port)] = ports_.back().get();
        // The device exists before the registry names it, so a host that reads the name there can
        // open it.
        devices_.Register(name, ports_.back().get());
        if (driver_ && !driver_->Announce(out.port, out.number, "", &error)) {
          errors_.push_back(error);
        }
        break;
      }
      case HandsetOutput::Kind::kWithdraw:
        if (Port* port = Current(out.port)) {
          // Cleared before the hangup, so that nothing more is sent through this port.
          current_[Slot(out.port)] = nullptr;
          port->Withdraw();
          devices_.Unregister(port->name());
        }
        if (driver_ && !driver_->Withdraw(out.port, out.number, &error)) errors_.push_back(error);
        break;
    }
  }
}

HandsetReport InProcessHandset::report() const {
  std::lock_guard lock(mutex_);
  return model_.report();
}

std::vector<std::uint8_t> InProcessHandset::ReadFlash(std::uint32_t address,
                                                      std::size_t size) const {
  std::lock_guard lock(mutex_);
  return model_.flash().Read(address, size);
}

Sums InProcessHandset::sums() const {
  std::lock_guard lock(mutex_);
  return ComputeSums(model_.flash());
}

bool InProcessHandset::announced(PortKind port) const {
  std::lock_guard lock(mutex_);
  return model_.announced(port);
}

bool InProcessHandset::portOpen(PortKind port) const {
  std::lock_guard lock(mutex_);
  return model_.portOpen(port);
}

bool InProcessHandset::inLoader() const {
  std::lock_guard lock(mutex_);
  return model_.InLoader();
}

std::vector<std::string> InProcessHandset::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

}  // namespace norvane::sim
