// Test time. It moves only when the user-interface thread sleeps or waits idle,
// and then jumps to the next due event, so that a twenty-minute version-up with
// all its pauses and time-outs runs in seconds and the same way every time.
//
// Two kinds of participant plug in:
//  - Activity: something with bytes in flight between threads (the in-process
//    device while the serial read thread has not yet delivered what the
//    simulated handset sent). Time never moves while an activity is busy.
//  - TimedSource: something that acts at a time of its own (the simulated
//    handset's progress bytes, a port that appears after t seconds). The clock
//    asks it when it is next due and fires it, on the thread that moves time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"

namespace norvane::platform {

class Activity {
 public:
  virtual ~Activity() = default;
  // True while bytes are in flight. Must be cheap and thread-safe; the source
  // calls VirtualClock::ActivityChanged() when it turns idle.
  virtual bool Busy() = 0;
};

class TimedSource {
 public:
  virtual ~TimedSource() = default;
  // The time at which it next wants to act, or kForever.
  virtual std::uint64_t NextDue() = 0;
  // Called with the clock at `now` >= NextDue(). Runs on the thread that moves
  // time, with no lock of the clock held.
  virtual void Fire(std::uint64_t now) = 0;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::uint64_t start = 0);

  std::uint64_t Now() override { return now_.load(); }
  void Sleep(std::uint32_t ms) override;
  bool WaitIdle(std::uint64_t deadline) override;
  void Notify() override;
  // An activity turned idle: wakes WaitQuiescent without waking WaitIdle.
  void ActivityChanged();
  void Elapse(std::uint32_t ms) override { Sleep(ms); }

  // Moves time by `ms` as a sleep does (tests driving a scenario).
  void Advance(std::uint32_t ms) { Sleep(ms); }

  void AddActivity(Activity* activity);
  void RemoveActivity(Activity* activity);
  void AddTimedSource(TimedSource* source);
  void RemoveTimedSource(TimedSource* source);

  // Waits (in real time) until no activity is busy.
  void WaitQuiescent();

  // How often WaitIdle found nothing to wake it and moved time: a test of a
  // wait loop checks that it waits rather than spins.
  std::uint64_t idle_waits() const { return idle_waits_.load(); }

 private:
  // Fires the sources due at or before `limit`, moving time to each; returns
  // when the earliest remaining one is later than `limit`.
  void RunUntil(std::uint64_t limit);
  bool AnyBusy();
  TimedSource* EarliestDue(std::uint64_t* due);

  std::atomic<std::uint64_t> now_;
  std::atomic<std::uint64_t> idle_waits_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool notified_ = false;
  std::vector<Activity*> activities_;
  std::vector<TimedSource*> sources_;
};

}  // namespace norvane::platform
