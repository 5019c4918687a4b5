/*
 * Connects the host's side of a serial port to a peer object in the same process. A registry maps
 * port numbers to peers and lets one device at a time hold a port. Host writes go straight to the
 * peer on the writing thread; what the peer sends is queued for the reader, which alternates
 * WaitReadable and Read. Under a virtual clock the device is also an activity, busy from the
 * arrival of bytes until the reader comes back to wait. Peer and clock are called without the
 * device's lock, since both may call back into it.
 */
#include "platform/dev/in_process_device.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/clock/clock.h"
#include "platform/dev/port_name.h"
#include "platform/diag/failure_cause.h"

namespace norvane::platform {
namespace {

// A null peer with `open` set is a port unregistered while in use: the entry stays until the
// close, then goes.
struct Registration {
  InProcessPeer* peer = nullptr;
  bool open = false;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<unsigned, Registration>& Registrations() {
  static std::map<unsigned, Registration> registrations;
  return registrations;
}

}  // namespace

void RegisterInProcessDevice(const std::string& portName, InProcessPeer* peer) {
  const auto name = ParsePortName(portName);
  if (!name || peer == nullptr) return;
  std::lock_guard lock(RegistryMutex());
  // Registering a port again replaces the peer but leaves `open` alone, so a device still open
  // keeps further opens refused.
  Registration& entry = Registrations()[name->number];
  entry.peer = peer;
}

void UnregisterInProcessDevice(const std::string& portName) {
  const auto name = ParsePortName(portName);
  if (!name) return;
  std::lock_guard lock(RegistryMutex());
  auto it = Registrations().find(name->number);
  if (it == Registrations().end()) return;
  if (it->second.open) {
    it->second.peer = nullptr;  // an open device keeps its peer until closed
  } else {
    Registrations().erase(it);
  }
}

std::unique_ptr<InProcessDevice> InProcessDevice::Open(unsigned portNumber, OpenStatus* status) {
  InProcessPeer* peer = nullptr;
  {
    std::lock_guard lock(RegistryMutex());
    auto it = Registrations().find(portNumber);
    if (it == Registrations().end() || it->second.peer == nullptr) {
      *status = OpenStatus::kNotRegistered;
      return nullptr;
    }
    if (it->second.open) {
      *status = OpenStatus::kRefused;
      return nullptr;
    }
    it->second.open = true;  // reserved while the peer decides
    peer = it->second.peer;
  }
  std::unique_ptr<InProcessDevice> device(new InProcessDevice(portNumber, peer));
  // Asked with the registry unlocked, so the peer may take its time or use the registry itself;
  // the reservation above refuses a second open meanwhile.
  if (!peer->OnHostOpen(*device)) {
    device->closed_ = true;  // nothing to tell the peer: it never accepted
    std::lock_guard lock(RegistryMutex());
    auto it = Registrations().find(portNumber);
    if (it != Registrations().end()) {
      it->second.open = false;
      if (it->second.peer == nullptr) Registrations().erase(it);
    }
    *status = OpenStatus::kRefused;
    return nullptr;
  }
  // Kept for the device's lifetime, so that Close leaves the same clock it joined even if another
  // has been installed since. On a real clock it is null and the busy state is not reported.
  device->clock_ = dynamic_cast<VirtualClock*>(&TheClock());
  if (device->clock_ != nullptr) device->clock_->AddActivity(device.get());
  *status = OpenStatus::kOpened;
  return device;
}

InProcessDevice::~InProcessDevice() {
  Close();
}

void InProcessDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Set before anything else is told: a second Close returns at once, and the clock no longer
    // counts the device as busy.
    closed_ = true;
    woken_ = true;
    toHost_.clear();
  }
  arrived_.notify_all();
  if (clock_ != nullptr) clock_->RemoveActivity(this);
  peer_->OnHostClose();
  // The port is freed last, so a new open cannot reach the peer before it has heard of this close.
  std::lock_guard lock(RegistryMutex());
  auto it = Registrations().find(portNumber_);
  if (it != Registrations().end()) {
    it->second.open = false;
    if (it->second.peer == nullptr) Registrations().erase(it);
  }
}

bool InProcessDevice::BusyLocked() const {
  // An empty queue is not enough to be idle: the reader may still be handing on bytes it has
  // taken, or have a hang-up yet to see.
  return !closed_ && !writerHolds_ && (delivering_ || hangupPending_ || !toHost_.empty());
}

bool InProcessDevice::Busy() {
  std::lock_guard lock(mutex_);
  return BusyLocked();
}

void InProcessDevice::TellClockIfIdle(bool wasBusy) {
  // Called without mutex_: the clock calls Busy() under its own lock.
  if (wasBusy && clock_ != nullptr && !Busy()) clock_->ActivityChanged();
}

IoResult InProcessDevice::Read(std::uint8_t* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (hungUp_ || closed_) return {false, 0};
  // Takes what fits and leaves the rest in order: with 10 bytes queued and room for 4, 6 remain
  // for the next read.
  const std::size_t n = std::min(size, toHost_.size());
  std::copy_n(toHost_.begin(), n, data);
  toHost_.erase(toHost_.begin(), toHost_.begin() + static_cast<std::ptrdiff_t>(n));
  return {true, n};
}

IoResult InProcessDevice::Write(const std::uint8_t* data, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    if (hungUp_ || closed_) return {false, 0};
  }
  // The peer answers from here, on the writing thread, through SendToHost.
  peer_->OnHostWrite(data, size);
  return {true, size};
}

std::size_t InProcessDevice::BytesWaiting() {
  std::lock_guard lock(mutex_);
  return hungUp_ ? 0 : toHost_.size();
}

WaitResult InProcessDevice::WaitReadable() {
  std::unique_lock lock(mutex_);
  // Coming back to wait ends the delivery of what was read before.
  const bool wasBusy = BusyLocked();
  delivering_ = false;
  if (wasBusy && !BusyLocked() && clock_ != nullptr) {
    // The clock locks itself and then this device through Busy(); calling it with mutex_ held
    // would take the two in the opposite order and could deadlock.
    lock.unlock();
    clock_->ActivityChanged();
    lock.lock();
  }
  arrived_.wait(lock, [this] { return woken_ || hangupPending_ || !toHost_.empty(); });
  // Checked before waiting bytes, and woken_ is never reset, so each later wait ends here too.
  if (woken_) return WaitResult::kWoken;
  delivering_ = true;
  // Reports the hang-up once. The queue is empty and SendToHost drops new bytes, so from then on a
  // wait ends only by woken_.
  hangupPending_ = false;
  return WaitResult::kReadable;
}

void InProcessDevice::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  arrived_.notify_all();
}

bool InProcessDevice::Configure(const LineSettings&) {
  return true;
}

bool InProcessDevice::SetDtr(bool raised) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || hungUp_) return false;
    dtr_ = raised;
  }
  peer_->OnHostDtr(raised);
  return true;
}

bool InProcessDevice::SetRts(bool) {
  std::lock_guard lock(mutex_);
  return !closed_ && !hungUp_;
}

bool InProcessDevice::DtrRaised() {
  std::lock_guard lock(mutex_);
  return dtr_;
}

bool InProcessDevice::Purge() {
  bool wasBusy = false;
  {
    std::lock_guard lock(mutex_);
    wasBusy = BusyLocked();
    // Empties the queue but leaves delivering_ set: bytes the reader already took still count
    // until it waits again.
    toHost_.clear();
  }
  TellClockIfIdle(wasBusy);
  return true;
}

void InProcessDevice::SetWriterHoldsDelivery(bool held) {
  std::lock_guard lock(mutex_);
  writerHolds_ = held;
}

void InProcessDevice::SendToHost(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || hungUp_) return;
    toHost_.insert(toHost_.end(), data, data + size);
  }
  // Wakes the reader only. Going from idle to busy needs no word to the clock, which asks Busy()
  // before it moves time.
  arrived_.notify_all();
}

void InProcessDevice::Hangup() {
  bool wasBusy = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || hungUp_) return;
    wasBusy = BusyLocked();
    hungUp_ = true;
    // Keeps the device busy until the reader has seen the hang-up, so virtual time cannot run past
    // it.
    hangupPending_ = true;
    toHost_.clear();
  }
  NoteLineLost("COM" + std::to_string(portNumber_));
  arrived_.notify_all();
  TellClockIfIdle(wasBusy);
}

}  // namespace norvane::platform
