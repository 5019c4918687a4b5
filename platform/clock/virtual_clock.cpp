/*
 * Moves a simulated time from event to event: it waits in real time until no activity is busy,
 * jumps to the earliest due source and fires it on the calling thread, then looks again. Sleep
 * repeats this up to its target, WaitIdle until a notification or its deadline. One mutex guards
 * the participant lists and the notification flag; it is released before a source fires, so the
 * source may call Notify.
 */
#include "platform/clock/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace norvane::platform {

VirtualClock::VirtualClock(std::uint64_t start) : now_(start) {}

void VirtualClock::AddActivity(Activity* activity) {
  std::lock_guard lock(mutex_);
  activities_.push_back(activity);
}

void VirtualClock::RemoveActivity(Activity* activity) {
  std::lock_guard lock(mutex_);
  std::erase(activities_, activity);
  changed_.notify_all();
}

void VirtualClock::AddTimedSource(TimedSource* source) {
  std::lock_guard lock(mutex_);
  sources_.push_back(source);
}

void VirtualClock::RemoveTimedSource(TimedSource* source) {
  std::lock_guard lock(mutex_);
  std::erase(sources_, source);
}

// Call with mutex_ held. Busy() may take the activity's own lock, so the order is always the
// clock's lock first.
bool VirtualClock::AnyBusy() {
  return std::any_of(activities_.begin(), activities_.end(), [](Activity* a) { return a->Busy(); });
}

void VirtualClock::WaitQuiescent() {
  std::unique_lock lock(mutex_);
  // The timed wait guards against a notification that races with Busy();
  // it is a real-time re-check, never a step of virtual time.
  while (AnyBusy()) changed_.wait_for(lock, std::chrono::milliseconds(1));
}

TimedSource* VirtualClock::EarliestDue(std::uint64_t* due) {
  std::lock_guard lock(mutex_);
  TimedSource* earliest = nullptr;
  *due = kForever;
  for (TimedSource* s : sources_) {
    const std::uint64_t t = s->NextDue();
    // Strictly earlier: of two sources due together the one added first wins, and kForever is
    // never chosen.
    if (t < *due) {
      *due = t;
      earliest = s;
    }
  }
  return earliest;
}

void VirtualClock::RunUntil(std::uint64_t limit) {
  for (;;) {
    WaitQuiescent();
    std::uint64_t due = 0;
    TimedSource* source = EarliestDue(&due);
    if (source == nullptr || due > limit) return;
    // An overdue source fires at the present time: due at 300 with the clock at 500, it gets 500.
    if (due > now_.load()) now_.store(due);
    source->Fire(now_.load());
  }
}

void VirtualClock::Sleep(std::uint32_t ms) {
  const std::uint64_t target = now_.load() + ms;
  RunUntil(target);
  // From 1000, Sleep(100) with one source due at 1040 fires it there, then covers the remaining 60
  // here.
  if (target > now_.load()) now_.store(target);
  WaitQuiescent();
}

bool VirtualClock::WaitIdle(std::uint64_t deadline) {
  for (;;) {
    // Let in-flight bytes arrive first: they may be what wakes us.
    WaitQuiescent();
    {
      std::lock_guard lock(mutex_);
      if (notified_) {
        notified_ = false;
        return true;
      }
    }
    if (now_.load() >= deadline) return false;
    std::uint64_t due = 0;
    TimedSource* source = EarliestDue(&due);
    // There is no time to jump to here; going on would set the clock to kForever.
    if (source == nullptr && deadline == kForever) {
      std::fprintf(stderr, "VirtualClock: idle wait without deadline and nothing scheduled\n");
      std::abort();
    }
    idle_waits_.fetch_add(1);
    if (source != nullptr && due <= deadline) {
      if (due > now_.load()) now_.store(due);
      source->Fire(now_.load());
      continue;  // the event may have sent bytes: look again before moving on
    }
    now_.store(deadline);
    WaitQuiescent();
    // Activity at the deadline itself may have notified, which still counts as woken.
    std::lock_guard lock(mutex_);
    const bool woken = notified_;
    notified_ = false;
    return woken;
  }
}

void VirtualClock::Notify() {
  std::lock_guard lock(mutex_);
  notified_ = true;
  changed_.notify_all();
}

void VirtualClock::ActivityChanged() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

}  // namespace norvane::platform
