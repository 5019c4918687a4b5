// Wall-clock time from the steady clock, optionally sped up for demos and for
// tests over real ptys: with NORVANE_TIME_SCALE=50 a 6,000 ms pause lasts 120 ms.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "platform/clock/clock.h"

namespace norvane::platform {

// The speed-ups a real clock accepts: real speed to two thousand times. Above
// that a whole version-up against the simulated handset at the same scale no
// longer holds: a time-out of the exchange lasts a few real milliseconds, less
// than a busy machine may take to schedule either program (measured: 3000
// still worked, 4000 and 5000 failed in the transfer), so the bound keeps a
// margin below the highest scale that worked.
inline constexpr double kMinTimeScale = 1;
inline constexpr double kMaxTimeScale = 2000;

// Parses a time scale: a whole number in decimal digits from kMinTimeScale to
// kMaxTimeScale. Returns nothing for anything else.
std::optional<double> ParseTimeScale(const std::string& text);

class RealClock final : public Clock {
 public:
  explicit RealClock(double scale = 1.0);
  ~RealClock() override;
  RealClock(const RealClock&) = delete;
  RealClock& operator=(const RealClock&) = delete;

  // The scale from NORVANE_TIME_SCALE; a malformed or out-of-range value is
  // reported on standard error and the scale stays 1.
  static std::shared_ptr<RealClock> FromEnvironment();

  std::uint64_t Now() override;
  void Sleep(std::uint32_t ms) override;
  bool WaitIdle(std::uint64_t deadline) override;
  void Notify() override;
  void Elapse(std::uint32_t) override {}

  double scale() const { return scale_; }

  // Makes the calling thread's timed waits end on time when the clock runs
  // faster than real time: the kernel lets a sleep overrun by up to 50 µs to
  // gather wake-ups, which at a scale of 1000 stretches each pause by 50
  // clock milliseconds. Sleep and the waits do it for their thread; a thread
  // that waits by this clock with calls of its own (ppoll) calls it itself.
  // At real speed it leaves the thread as it is.
  void TightenTimerSlack() const;

 private:
  std::chrono::steady_clock::time_point RealTimeOf(std::uint64_t tick) const;

  const double scale_;
  const std::chrono::steady_clock::time_point start_;
  // Notify() sets the flag, and writes the eventfd only while a thread
  // waits, so that an event source that fires with nobody waiting (the
  // waiting thread's own posts, say) costs no system call.
  const int notifyFd_;
  std::atomic<bool> notified_{false};
  std::atomic<int> waiting_{0};
};

}  // namespace norvane::platform
