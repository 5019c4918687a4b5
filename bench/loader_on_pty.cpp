#include "bench/loader_on_pty.h"

#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "norvane/settings.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::bench {
namespace {

// The longest the server sleeps between two looks at its stop flag.
constexpr int kMaxWaitMs = 20;

sim::HandsetOptions Options(int number) {
  sim::HandsetOptions options;
  options.dataPort = number;
  options.modemPort = number + 1;
  options.timing = sim::Timing::Fast();
  options.timing.blockLatencyMs = 0;
  options.timing.nakIntervalMs = 1;
  return options;
}

}  // namespace

LoaderOnPty::LoaderOnPty(int number) : number_(number), model_(Options(number)) {}

LoaderOnPty::~LoaderOnPty() {
  Stop();
}

std::uint64_t LoaderOnPty::Now() const {
  // Real time, whatever the process's clock: the host's pauses may be sped
  // up, the loader's patience with a frame is not.
  return timeBase_ + static_cast<std::uint64_t>(realTime_.Seconds() * 1000);
}

double LoaderOnPty::ServerCpuSeconds() {
  clockid_t id{};
  timespec t{};
  if (!thread_.joinable() || ::pthread_getcpuclockid(thread_.native_handle(), &id) != 0 ||
      ::clock_gettime(id, &t) != 0) {
    return 0;
  }
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool LoaderOnPty::Start(std::string* error) {
  // Into the loader, in the model's own time, before anything is served:
  // the access command and "reboot loader" on the modem port, then the
  // restart, after which the data port belongs to the loader.
  using sim::PortKind;
  model_.PowerUp(0);
  model_.OnPortOpened(PortKind::kModem, 0);
  const std::string commands = "AT" +
                               std::string(settings::kAccessCode, settings::kAccessCodeLength) +
                               "\r\nreboot loader\r\n";
  model_.OnModemBytes(0, reinterpret_cast<const std::uint8_t*>(commands.data()), commands.size());
  model_.OnPortClosed(PortKind::kModem, 0);
  const sim::Timing& timing = model_.options().timing;
  timeBase_ = 2 * (timing.rebootDelayMs + timing.restartMs);
  model_.Advance(timeBase_);
  model_.TakeOutput();
  if (!model_.InLoader() || !model_.announced(PortKind::kData)) {
    *error = "the simulated handset did not come up in its loader";
    return false;
  }
  realTime_ = Stopwatch();

  pty_ = sim::PtyPort::Create(true, error);
  if (!pty_) return false;
  link_ = platform::MachinePrefix::DosDevice(static_cast<unsigned>(number_));
  ::unlink(link_.c_str());
  if (::symlink(pty_->slavePath().c_str(), link_.c_str()) != 0) {
    *error = "cannot link " + link_ + ": " + std::strerror(errno);
    return false;
  }
  model_.SetSendSink([this](sim::PortKind port, const std::vector<std::uint8_t>& bytes) {
    if (port == sim::PortKind::kData) pty_->Write(bytes);
  });
  thread_ = std::thread(&LoaderOnPty::Serve, this);
  return true;
}

bool LoaderOnPty::WaitForImages(std::size_t count, int maxWaitMs) {
  for (int waited = 0; completeImages_.load() < count && waited < maxWaitMs; ++waited) {
    ::poll(nullptr, 0, 1);
  }
  return completeImages_.load() >= count;
}

sim::HandsetReport LoaderOnPty::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  if (!link_.empty()) ::unlink(link_.c_str());
  link_.clear();
  return model_.report();
}

void LoaderOnPty::Perform() {
  // Bytes leave through the send sink; the ports stay announced throughout,
  // so the rest of the output asks nothing of this server.
  model_.TakeOutput();
}

void LoaderOnPty::Serve() {
  using sim::PortKind;
  bool attached = false;
  while (!stop_.load()) {
    std::uint64_t now = Now();
    model_.Advance(now);
    Perform();
    if (!attached) {
      // Nobody holds the slave yet: the master reports a hang-up until the
      // host opens it.
      if (pty_->HostAttached()) {
        attached = true;
        model_.OnPortOpened(PortKind::kData, now);
        Perform();
      } else {
        ::poll(nullptr, 0, 1);
      }
      continue;
    }
    const std::uint64_t due = model_.NextDue();
    int waitMs = kMaxWaitMs;
    if (due != sim::kNever)
      waitMs = static_cast<int>(std::min<std::uint64_t>(waitMs, due > now ? due - now : 0));
    pollfd p{pty_->fd(), static_cast<short>(POLLIN | (pty_->pending() ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, waitMs) <= 0) continue;
    if (p.revents & POLLOUT) pty_->Flush();
    if (p.revents & POLLIN) {
      const std::span<const std::uint8_t> bytes = pty_->Read();
      if (!bytes.empty()) {
        model_.OnDataBytes(Now(), bytes.data(), bytes.size());
        Perform();
        std::size_t complete = 0;
        for (const sim::ReceivedImage& image : model_.report().images) complete += image.complete;
        completeImages_.store(complete);
      }
    }
    if (p.revents & POLLHUP) {
      attached = false;
      pty_->Discard();
      model_.OnPortClosed(PortKind::kData, Now());
    }
  }
}

}  // namespace norvane::bench
