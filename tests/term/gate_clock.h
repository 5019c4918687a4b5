// A clock for tests of the screen while the user-interface thread pauses.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/clock/clock.h"

namespace norvane::platform::term::testing {

inline constexpr auto kGateBound = std::chrono::seconds(10);

// The process's real clock, but a pause lasts until the test ends it
// (bounded): the user-interface thread is held in its Sleep while the test
// reads the screen.
class GateClock final : public Clock {
 public:
  explicit GateClock(std::shared_ptr<Clock> real) : real_(std::move(real)) {}
  std::uint64_t Now() override { return real_->Now(); }
  void Sleep(std::uint32_t) override {
    std::unique_lock lock(mutex_);
    ++sleeping_;
    changed_.notify_all();
    changed_.wait_for(lock, kGateBound, [&] { return opened_ > 0; });
    --opened_;
  }
  bool WaitIdle(std::uint64_t deadline) override { return real_->WaitIdle(deadline); }
  void Notify() override { real_->Notify(); }
  void Elapse(std::uint32_t ms) override { real_->Elapse(ms); }

  bool WaitUntilSleeping(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGateBound, [&] { return sleeping_ >= count; });
  }
  void EndPause() {
    {
      std::lock_guard lock(mutex_);
      ++opened_;
    }
    changed_.notify_all();
  }

 private:
  std::shared_ptr<Clock> real_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int sleeping_ = 0;
  int opened_ = 0;
};

}  // namespace norvane::platform::term::testing
