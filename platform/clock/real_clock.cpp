#include "platform/clock/real_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace norvane::platform {

std::optional<double> ParseTimeScale(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) {
    return std::nullopt;
  }
  return value;
}

RealClock::RealClock(double scale) : scale_(scale), start_(std::chrono::steady_clock::now()) {}

std::shared_ptr<RealClock> RealClock::FromEnvironment() {
  double scale = 1.0;
  if (const char* text = std::getenv("NORVANE_TIME_SCALE"); text != nullptr && *text != '\0') {
    if (auto parsed = ParseTimeScale(text)) {
      scale = *parsed;
    } else {
      std::fprintf(stderr,
                   "norvane: NORVANE_TIME_SCALE='%s' is not a number greater than 0; "
                   "running at real speed\n",
                   text);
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

void RealClock::Sleep(std::uint32_t ms) {
  std::this_thread::sleep_until(RealTimeOf(Now() + ms));
}

bool RealClock::WaitIdle(std::uint64_t deadline) {
  std::unique_lock lock(mutex_);
  if (deadline == kForever) {
    wake_.wait(lock, [this] { return notified_; });
  } else {
    wake_.wait_until(lock, RealTimeOf(deadline), [this] { return notified_; });
  }
  const bool woken = notified_;
  notified_ = false;
  return woken;
}

void RealClock::Notify() {
  {
    std::lock_guard lock(mutex_);
    notified_ = true;
  }
  wake_.notify_all();
}

}  // namespace norvane::platform
