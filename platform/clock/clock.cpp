#include "platform/clock/clock.h"

#include <mutex>

#include "platform/clock/real_clock.h"

namespace norvane::platform {
namespace {

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Clock>& ClockSlot() {
  static std::shared_ptr<Clock> clock = RealClock::FromEnvironment();
  return clock;
}

}  // namespace

Clock& TheClock() {
  std::lock_guard lock(ClockMutex());
  return *ClockSlot();
}

std::shared_ptr<Clock> InstallClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(ClockMutex());
  auto previous = std::move(ClockSlot());
  ClockSlot() = clock ? std::move(clock) : RealClock::FromEnvironment();
  return previous;
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(TheClock().Now()); }

void Sleep(std::uint32_t ms) { TheClock().Sleep(ms); }

}  // namespace norvane::platform

