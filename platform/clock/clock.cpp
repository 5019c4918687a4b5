#include "platform/clock/clock.h"

#include <atomic>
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

// Installing is rare (tests); reading is constant (every tick count, pause
// and wait, on every thread): readers take the pointer without a lock. An
// installed clock is kept by its installer (ScopedClock) for as long as it
// can be read, as before.
std::atomic<Clock*>& CurrentClock() {
  static std::atomic<Clock*> current{ClockSlot().get()};
  return current;
}

}  // namespace

Clock& TheClock() {
  return *CurrentClock().load(std::memory_order_acquire);
}

std::shared_ptr<Clock> InstallClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(ClockMutex());
  auto previous = std::move(ClockSlot());
  ClockSlot() = clock ? std::move(clock) : RealClock::FromEnvironment();
  CurrentClock().store(ClockSlot().get(), std::memory_order_release);
  return previous;
}

std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(TheClock().Now());
}

namespace {
std::function<void(std::uint32_t)>& BeforeBlockingHook() {
  thread_local std::function<void(std::uint32_t)> hook;
  return hook;
}
}  // namespace

void SetBeforeBlocking(std::function<void(std::uint32_t)> hook) {
  BeforeBlockingHook() = std::move(hook);
}

void BeforeBlocking(std::uint32_t pauseMs) {
  if (const std::function<void(std::uint32_t)>& hook = BeforeBlockingHook()) hook(pauseMs);
}

void Sleep(std::uint32_t ms) {
  if (ms > 0) BeforeBlocking(ms);
  TheClock().Sleep(ms);
}

timespec FileSystemTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace norvane::platform
