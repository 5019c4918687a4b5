// The one source of time of the system: tick counts, pauses and the idle wait.
// Nothing else reads the time or sleeps, so that tests can run every pause and
// time-out of a version-up on a virtual clock.
#pragma once

#include <ctime>

#include <cstdint>
#include <functional>
#include <memory>

namespace norvane::platform {

// The wall-clock time, as the file system stamps the files it writes: for
// telling how long ago a file changed, never for timing (that is the clock's).
timespec FileSystemTime();

inline constexpr std::uint64_t kForever = UINT64_MAX;

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the clock started.
  virtual std::uint64_t Now() = 0;

  // A blocking pause: nothing is processed meanwhile.
  virtual void Sleep(std::uint32_t ms) = 0;

  // Waits until Notify() has been called since the last wait returned, or
  // until Now() reaches `deadline`. Returns true when woken by Notify().
  // This is the idle wait of the user-interface thread (DESIGN: the wait loop).
  virtual bool WaitIdle(std::uint64_t deadline) = 0;

  // Wakes WaitIdle. Called from any thread by the event sources: the receive
  // buffer when bytes arrive, the message queue when a message is posted, a
  // front-end when input arrives.
  virtual void Notify() = 0;

  // The cost of one poll that found nothing (a registry read, say). Nothing on
  // the real clock, where the poll itself takes time; `ms` of virtual time
  // otherwise, so that loops bounded only by the tick count end.
  virtual void Elapse(std::uint32_t ms) = 0;
};

// The process's clock: a RealClock unless a test installed another.
Clock& TheClock();

// Installs `clock` for the rest of the process (or until the next call) and
// returns the previous one. Tests use ScopedClock.
std::shared_ptr<Clock> InstallClock(std::shared_ptr<Clock> clock);

class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> clock) : previous_(InstallClock(std::move(clock))) {}
  ~ScopedClock() { InstallClock(std::move(previous_)); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

// Windows-style helpers over TheClock(). Sleep runs the calling thread's
// BeforeBlocking first.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);

// What the calling thread does just before it blocks, in a pause or in the
// idle wait of its message queue: the user-interface thread brings the screen
// up to what its windows were set to, as a control shows its new state when
// it is set, whatever its thread does next. Per thread; nullptr: nothing.
// `pauseMs`: the length of a pause that nothing ends early, or 0 for a wait
// that anything the thread waits on (the front-end among them) can end.
void SetBeforeBlocking(std::function<void(std::uint32_t pauseMs)> hook);
void BeforeBlocking(std::uint32_t pauseMs);

}  // namespace norvane::platform
