/*
 * Exercises a clock that runs on real time, sped up by a scale if wanted, and a virtual one that
 * advances when a test sleeps or waits on it. In both, a wait returns true for a notification and
 * false at its deadline. On its way the virtual clock fires registered sources at their due times,
 * and it holds time still while a registered activity is busy. Sources and activities are
 * registered by pointer, so the tests take them off the clock before they go out of scope.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"

namespace {

using namespace norvane::platform;

TEST(TimeScale, AcceptsWholeNumbersFromOneToTwoThousand) {
  struct Case {
    const char* text;
    bool valid;
    double value;
  } cases[] = {{"50", true, 50},   {"1", true, 1},       {"2000", true, 2000},
               {"007", true, 7},   {"1e3", false, 0},    {"2.5", false, 0},
               {"20.5", false, 0}, {" 50", false, 0},    {"50 ", false, 0},
               {"0x10", false, 0}, {"+5", false, 0},     {"0.5", false, 0},
               {"2001", false, 0}, {"100000", false, 0}, {"99999999999999999999", false, 0},
               {"0", false, 0},    {"-2", false, 0},     {"fast", false, 0},
               {"5x", false, 0},   {"", false, 0},       {"inf", false, 0},
               {"nan", false, 0}};
  for (const Case& c : cases) {
    auto parsed = ParseTimeScale(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
    // A failed EXPECT does not end the test, so the value is checked to be there before it is
    // read.
    if (c.valid && parsed) {
      EXPECT_DOUBLE_EQ(*parsed, c.value) << c.text;
    }
  }
}

TEST(RealClockTest, MalformedScaleFromEnvironmentStaysOne) {
  for (const char* text : {"quick", "99999999999999999999", "0.5"}) {
    setenv("NORVANE_TIME_SCALE", text, 1);
    // The complaint is written while the clock is being made, so the capture has to surround that
    // call.
    testing::internal::CaptureStderr();
    auto clock = RealClock::FromEnvironment();
    const std::string err = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process; the variable is cleared at once so that later
    // tests do not see it.
    unsetenv("NORVANE_TIME_SCALE");
    EXPECT_EQ(clock->scale(), 1.0) << text;
    EXPECT_NE(
        err.find(std::string("NORVANE_TIME_SCALE='") + text + "' is not a number from 1 to 2000"),
        std::string::npos)
        << err;
    const std::uint64_t before = clock->Now();
    clock->Sleep(2);
    EXPECT_GE(clock->Now(), before + 2) << "the clock runs";
  }
}

TEST(RealClockTest, ScaledSleepIsShortAndNotifyWakes) {
  RealClock clock(1000);
  const auto before = std::chrono::steady_clock::now();
  clock.Sleep(6000);  // 6 ms of real time
  EXPECT_GE(clock.Now(), 6000u);
  std::thread notifier([&] { clock.Notify(); });
  // There is no deadline, so just the notification can end this wait, whether it arrives before or
  // during it.
  EXPECT_TRUE(clock.WaitIdle(kForever));
  notifier.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

// The timer slack of a fresh thread (set to the kernel's default first, as a
// thread takes its creator's) after it slept and waited by a clock at `scale`.
unsigned long SlackAfterWaiting(double scale) {
  unsigned long slack = 0;
  std::thread waiter([&] {
    // The value is in nanoseconds: 50000 is 50 microseconds.
    prctl(PR_SET_TIMERSLACK, 50000UL, 0UL, 0UL, 0UL);
    RealClock clock(scale);
    clock.Sleep(1);
    clock.WaitIdle(clock.Now() + 1);
    slack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL));
  });
  // The join also makes the thread's write to slack visible here.
  waiter.join();
  return slack;
}

TEST(RealClockTest, OnlyASpedUpClockAsksForWakeUpsOnTime) {
  EXPECT_EQ(SlackAfterWaiting(1000), 1u) << "50 us late would be 50 ms of the clock's time";
  EXPECT_EQ(SlackAfterWaiting(1), 50000u) << "at real speed the thread is left as it is";
}

TEST(RealClockTest, ANotificationBeforeTheWaitIsNotLost) {
  RealClock clock;
  clock.Notify();
  EXPECT_TRUE(clock.WaitIdle(kForever));
  EXPECT_FALSE(clock.WaitIdle(clock.Now() + 5)) << "one notification wakes one wait";
}

// A source firing at fixed times, recording when it ran.
class Ticker : public TimedSource {
 public:
  explicit Ticker(std::vector<std::uint64_t> times) : times_(std::move(times)) {}
  std::uint64_t NextDue() override { return next_ < times_.size() ? times_[next_] : kForever; }
  void Fire(std::uint64_t now) override {
    fired_.push_back(now);
    // Moves on to the next time; otherwise the same one would stay due.
    ++next_;
  }
  std::vector<std::uint64_t> fired_;

 private:
  std::vector<std::uint64_t> times_;
  std::size_t next_ = 0;
};

TEST(VirtualClockTest, SleepMovesTimeAndFiresSourcesInOrder) {
  VirtualClock clock;
  Ticker ticker({100, 2500, 9000});
  clock.AddTimedSource(&ticker);
  clock.Sleep(3000);
  EXPECT_EQ(clock.Now(), 3000u);
  EXPECT_EQ(ticker.fired_, (std::vector<std::uint64_t>{100, 2500}));
  // Ends exactly at 9000, so a source due at the very end of a sleep still fires.
  clock.Sleep(6000);
  EXPECT_EQ(ticker.fired_.back(), 9000u);
  clock.RemoveTimedSource(&ticker);
}

TEST(VirtualClockTest, WaitIdleReturnsAtOnceWhenNotifiedElseJumpsToDeadline) {
  VirtualClock clock(1000);
  clock.Notify();
  EXPECT_TRUE(clock.WaitIdle(31000));
  EXPECT_EQ(clock.Now(), 1000u);
  // The first wait used up the notification, so this one runs to its deadline. Deadlines are
  // absolute: from 1000 the clock goes to 31000, not 32000.
  EXPECT_FALSE(clock.WaitIdle(31000));
  EXPECT_EQ(clock.Now(), 31000u);
}

TEST(VirtualClockTest, WaitIdleStopsAtAnEventThatNotifies) {
  VirtualClock clock;
  struct Waker : TimedSource {
    VirtualClock* clock;
    bool done = false;
    // Due once at 700, then never again.
    std::uint64_t NextDue() override { return done ? kForever : 700; }
    void Fire(std::uint64_t) override {
      done = true;
      clock->Notify();
    }
  } waker;
  waker.clock = &clock;
  clock.AddTimedSource(&waker);
  EXPECT_TRUE(clock.WaitIdle(30000));
  EXPECT_EQ(clock.Now(), 700u);
  clock.RemoveTimedSource(&waker);
}

TEST(VirtualClockTest, TimeWaitsForBusyActivity) {
  VirtualClock clock;
  struct Flight : Activity {
    // Written by the reader thread while the clock asks for it from another, hence atomic.
    std::atomic<bool> busy{true};
    bool Busy() override { return busy.load(); }
  } flight;
  clock.AddActivity(&flight);
  std::atomic<bool> landed{false};
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set before busy is cleared, because the sleep may end as soon as the activity is idle and
    // the check below would then come too early.
    landed = true;
    flight.busy = false;
    // Tells the sleeping clock to ask the activity again.
    clock.ActivityChanged();
  });
  clock.Sleep(5000);
  EXPECT_TRUE(landed.load());  // the sleep could not end before the bytes landed
  reader.join();
  clock.RemoveActivity(&flight);
}

}  // namespace
