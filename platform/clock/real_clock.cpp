#include "platform/clock/real_clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace norvane::platform {

std::optional<double> ParseTimeScale(const std::string& text) {
  // Decimal digits and nothing else: no sign, spaces, hexadecimal, fraction
  // or exponent, which strtod would all take and a user would not mean.
  if (text.empty() || text.size() > 9) return std::nullopt;
  double value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kMinTimeScale || value > kMaxTimeScale) return std::nullopt;
  return value;
}

namespace {

// Without an eventfd a notification is seen by polling this often.
constexpr int kFallbackPollMs = 1;

void Drain(int fd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
}

}  // namespace

RealClock::RealClock(double scale)
    : scale_(scale),
      start_(std::chrono::steady_clock::now()),
      notifyFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RealClock::~RealClock() {
  if (notifyFd_ >= 0) close(notifyFd_);
}

std::shared_ptr<RealClock> RealClock::FromEnvironment() {
  double scale = 1.0;
  if (const char* text = std::getenv("NORVANE_TIME_SCALE"); text != nullptr && *text != '\0') {
    if (auto parsed = ParseTimeScale(text)) {
      scale = *parsed;
    } else {
      std::fprintf(stderr,
                   "norvane: NORVANE_TIME_SCALE='%s' is not a number from %g to %g; "
                   "running at real speed\n",
                   text, kMinTimeScale, kMaxTimeScale);
    }
  }
  return std::make_shared<RealClock>(scale);
}

std::uint64_t RealClock::Now() {
  const auto real = std::chrono::steady_clock::now() - start_;
  const double ms = std::chrono::duration<double, std::milli>(real).count() * scale_;
  return static_cast<std::uint64_t>(ms);
}

std::chrono::steady_clock::time_point RealClock::RealTimeOf(std::uint64_t tick) const {
  const double real_ms = static_cast<double>(tick) / scale_;
  return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double, std::milli>(real_ms));
}

void RealClock::TightenTimerSlack() const {
  if (scale_ <= 1) return;
  thread_local bool tightened = false;
  if (tightened) return;
  tightened = true;
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // 1 ns: the finest there is
}

void RealClock::Sleep(std::uint32_t ms) {
  if (ms == 0) return;  // a pause of no length: nothing to wait for in real time
  TightenTimerSlack();
  std::this_thread::sleep_until(RealTimeOf(Now() + ms));
}

bool RealClock::WaitIdle(std::uint64_t deadline) {
  TightenTimerSlack();
  const auto until = RealTimeOf(deadline);
  // Counted as waiting before the flag is looked at: a Notify() that comes
  // later sees the count and writes the eventfd (both sequentially
  // consistent, so one of the two always sees the other).
  waiting_.fetch_add(1);
  bool woken = false;
  for (;;) {
    if (notified_.exchange(false)) {
      woken = true;
      break;
    }
    timespec timeout{};
    timespec* bound = nullptr;
    if (deadline != kForever) {
      const auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
      timeout.tv_nsec = static_cast<long>(ns % 1000000000);
      bound = &timeout;
    }
    if (notifyFd_ < 0) {
      const timespec fallback{0, kFallbackPollMs * 1000000L};
      if (bound == nullptr || timeout.tv_sec > 0 || timeout.tv_nsec > fallback.tv_nsec) {
        timeout = fallback;
        bound = &timeout;
      }
    }
    pollfd wake{notifyFd_, POLLIN, 0};
    if (ppoll(&wake, 1, bound, nullptr) < 0) {
      if (errno == EINTR) continue;
      break;  // cannot wait (no such descriptor): as if the time had passed
    }
    if (wake.revents != 0) Drain(notifyFd_);
  }
  waiting_.fetch_sub(1);
  return woken;
}

void RealClock::Notify() {
  notified_.store(true);
  if (waiting_.load() > 0 && notifyFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(notifyFd_, &one, sizeof one);
  }
}

}  // namespace norvane::platform
