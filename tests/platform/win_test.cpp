// Message and timer semantics of the thread queue, on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/win/win.h"
#include "tests/support/slow_timer_window.h"

namespace {

using namespace norvane::platform;

// Numbers above WM_USER cannot collide with the system messages that LogWindow also records.
constexpr UINT WM_A = WM_USER + 1;
constexpr UINT WM_B = WM_USER + 2;
constexpr UINT WM_PUMP = WM_USER + 3;

// A window that logs what it receives; WM_PUMP makes it pump the queue itself
// (as the protocol wait loop does inside a page's handler).
class LogWindow : public WindowProcedure {
 public:
  explicit LogWindow(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {
    hwnd = CreateWindowHandle(this);
  }
  // The handle goes while the object is still a LogWindow, so WM_DESTROY can reach HandleMessage.
  // That writes to the log, which must therefore outlive the window.
  ~LogWindow() override { DestroyWindow(hwnd); }
  // An entry is the window's name, a letter and wParam: WM_A with 1 sent to w1 gives "w1:A1".
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
    std::string entry = name_ + ":";
    switch (message) {
      case WM_A:
        entry += "A" + std::to_string(wParam);
        break;
      case WM_B:
        entry += "B" + std::to_string(wParam);
        break;
      case WM_TIMER:
        entry += "T" + std::to_string(wParam);
        break;
      case WM_PAINT:
        entry += "P";
        break;
      case WM_DESTROY:
        entry += "D";
        break;
      case WM_PUMP: {
        // The opening mark is logged at once and the closing one by the push_back after the
        // switch, so whatever the nested loop delivers stands between the two.
        log_->push_back(name_ + ":pump{");
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        entry = name_ + ":}";
        break;
      }
      default:
        entry += "?";
        break;
    }
    log_->push_back(entry);
    // wParam + 1 lets a sender tell a handled message from the 0 that a dead window gives.
    return static_cast<LRESULT>(wParam) + 1;
  }
  HWND hwnd;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Ends only when the queue has nothing more to give. That works here because virtual time stands
// still during the loop, so a timer once handled is not due again.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

struct Scenario {
  const char* name;
  std::function<void(VirtualClock&, LogWindow&, LogWindow&)> act;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the scenario's name instead of the
// raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

class QueueSemantics : public ::testing::TestWithParam<Scenario> {};

TEST_P(QueueSemantics, Log) {
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  // Declared outside the inner scope because the windows still log while they are destroyed.
  std::vector<std::string> log;
  {
    LogWindow w1(&log, "w1");
    LogWindow w2(&log, "w2");
    GetParam().act(*clock, w1, w2);
    // Marks where the scenario stopped, so anything delivered during teardown would show up after
    // it.
    log.push_back("end");
  }
  // Destruction entries would otherwise follow "end" in every scenario, and come before it where
  // the scenario destroys a window itself.
  std::erase_if(log, [](const std::string& e) { return e.ends_with(":D"); });
  EXPECT_EQ(log, GetParam().expected);
}

const Scenario kScenarios[] = {
    {"SendRunsAtOncePostWaitsForThePump",
     [](VirtualClock&, LogWindow& w1, LogWindow&) {
       PostMessage(w1.hwnd, WM_A, 1, 0);
       // Sent second but logged first: the call goes straight to the handler and returns 2 + 1,
       // while A1 stays queued until the pump.
       EXPECT_EQ(SendMessage(w1.hwnd, WM_B, 2, 0), 3);
       Pump();
     },
     {"w1:B2", "w1:A1", "end"}},
    {"PostedMessagesKeepTheirOrderAcrossWindows",
     [](VirtualClock&, LogWindow& w1, LogWindow& w2) {
       PostMessage(w2.hwnd, WM_A, 1, 0);
       PostMessage(w1.hwnd, WM_A, 2, 0);
       PostMessage(w2.hwnd, WM_B, 3, 0);
       Pump();
     },
     {"w2:A1", "w1:A2", "w2:B3", "end"}},
    {"InputWaitsForEveryPostedMessageAlsoOneQueuedLater",
     [](VirtualClock&, LogWindow& w1, LogWindow& w2) {
       PostInputMessage(w1.hwnd, WM_A, 1, 0);  // a burst of two presses
       PostInputMessage(w2.hwnd, WM_A, 2, 0);
       PostMessage(w1.hwnd, WM_B, 3, 0);  // the state the first press leads to
       InvalidateWindow(w1.hwnd);
       Pump();
     },
     {"w1:B3", "w1:A1", "w2:A2", "w1:P", "end"}},
    {"InputPostedWhileInputIsHandledStillComesAfterPostedMessages",
     [](VirtualClock& clock, LogWindow& w1, LogWindow&) {
       // Due at 100, so already overdue at 150, yet it comes last. B3 overtakes the input, A1
       // follows, and the WM_PUMP handler's nested loop takes A2 before T7.
       SetTimer(w1.hwnd, 7, 100);
       clock.Advance(150);
       PostInputMessage(w1.hwnd, WM_A, 1, 0);
       PostInputMessage(w1.hwnd, WM_PUMP, 0, 0);
       PostInputMessage(w1.hwnd, WM_A, 2, 0);
       PostMessage(w1.hwnd, WM_B, 3, 0);
       Pump();
     },
     {"w1:B3", "w1:A1", "w1:pump{", "w1:A2", "w1:T7", "w1:}", "end"}},
    {"TimerOnlyWhenNothingElseIsQueued",
     [](VirtualClock& clock, LogWindow& w1, LogWindow&) {
       SetTimer(w1.hwnd, 7, 100);
       clock.Advance(150);
       PostMessage(w1.hwnd, WM_A, 1, 0);
       InvalidateWindow(w1.hwnd);
       Pump();
     },
     {"w1:A1", "w1:P", "w1:T7", "end"}},
    {"TimerRepeatsEveryPeriodUntilKilled",
     [](VirtualClock& clock, LogWindow& w1, LogWindow&) {
       SetTimer(w1.hwnd, 1, 100);
       for (int i = 0; i < 3; ++i) {
         clock.Advance(100);
         Pump();
       }
       KillTimer(w1.hwnd, 1);
       clock.Advance(500);
       Pump();
     },
     {"w1:T1", "w1:T1", "w1:T1", "end"}},
    {"OverdueTimerFiresOnceNotOncePerPeriod",
     [](VirtualClock& clock, LogWindow& w1, LogWindow&) {
       SetTimer(w1.hwnd, 1, 100);
       // Ten periods have passed, but the missed ones are not made up.
       clock.Advance(1000);
       Pump();
     },
     {"w1:T1", "end"}},
    {"SetTimerOnARunningIdReplacesIt",
     [](VirtualClock& clock, LogWindow& w1, LogWindow&) {
       SetTimer(w1.hwnd, 1, 100);
       clock.Advance(90);
       SetTimer(w1.hwnd, 1, 100);  // counts from now: due at 190
       // Were the first timer kept beside the second, it would fire here at 110 and the other at
       // 190, giving two entries instead of one.
       clock.Advance(20);
       Pump();
       clock.Advance(80);
       Pump();
     },
     {"w1:T1", "end"}},
    {"KillTimerOfUnknownIdFails",
     [](VirtualClock&, LogWindow& w1, LogWindow&) { EXPECT_FALSE(KillTimer(w1.hwnd, 99)); },
     {"end"}},
    {"TimerIsDispatchedFromANestedPump",
     [](VirtualClock& clock, LogWindow& w1, LogWindow& w2) {
       SetTimer(w2.hwnd, 3, 50);
       clock.Advance(60);
       PostMessage(w1.hwnd, WM_A, 1, 0);
       // No outer pump runs: the handler is entered directly, so both the posted message and the
       // timer due at 50 are delivered inside its braces.
       SendMessage(w1.hwnd, WM_PUMP, 0, 0);
     },
     {"w1:pump{", "w1:A1", "w2:T3", "w1:}", "end"}},
    {"EarlierDueTimerFirstThenOrderOfSetting",
     [](VirtualClock& clock, LogWindow& w1, LogWindow& w2) {
       // Set first but due last, so it fires last. The other two are both due at 200, and w2's
       // comes first because it was set first.
       SetTimer(w1.hwnd, 1, 300);
       SetTimer(w2.hwnd, 2, 200);
       SetTimer(w1.hwnd, 3, 200);
       clock.Advance(300);
       Pump();
     },
     {"w2:T2", "w1:T3", "w1:T1", "end"}},
    {"MessagesForADestroyedWindowAreDropped",
     [](VirtualClock&, LogWindow&, LogWindow& w2) {
       PostMessage(w2.hwnd, WM_A, 1, 0);
       const HWND stale = w2.hwnd;
       // w2's destructor will destroy the same handle again, so a second DestroyWindow has to be
       // harmless.
       DestroyWindow(w2.hwnd);
       EXPECT_FALSE(IsWindow(stale));
       EXPECT_FALSE(PostMessage(stale, WM_A, 2, 0));
       // LogWindow would have answered 4, so 0 shows that the handler was not reached.
       EXPECT_EQ(SendMessage(stale, WM_A, 3, 0), 0);
       EXPECT_EQ(SetTimer(stale, 1, 10), 0u);
       Pump();
     },
     {"end"}},
};

// The pump that long procedures call between their steps ends even while a
// timer is due again as soon as it has been handled.
TEST(PumpMessages, EndsWhenATimerComesASecondTime) {
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  std::vector<std::string> log;
  LogWindow w1(&log, "w1");
  norvane::testsupport::SlowTimerWindow slow;
  clock->Advance(10);
  PostMessage(w1.hwnd, WM_A, 1, 0);
  EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(log, std::vector<std::string>{"w1:A1"});
  // Taken once, due again at once, taken a second time: the pump ends there.
  EXPECT_EQ(slow.ticks, 2);
  EXPECT_TRUE(PumpMessages());
  // The count of takes starts afresh with each call, so this pump also ends at the second one: 2 +
  // 2.
  EXPECT_EQ(slow.ticks, 4) << "the next pump takes it again";
}

TEST(PumpMessages, ATakeThatSaysNoEndsItWithoutDispatching) {
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  std::vector<std::string> log;
  LogWindow w1(&log, "w1");
  PostMessage(w1.hwnd, WM_A, 1, 0);
  PostMessage(w1.hwnd, WM_B, 2, 0);
  PostMessage(w1.hwnd, WM_A, 3, 0);
  EXPECT_FALSE(PumpMessages([](const MSG& msg) { return msg.message != WM_B; }));
  EXPECT_EQ(log, std::vector<std::string>{"w1:A1"});
  EXPECT_TRUE(PumpMessages());
  // B2 is missing here too: the refused message had already left the queue, while A3, queued
  // behind it, was kept.
  EXPECT_EQ(log, (std::vector<std::string>{"w1:A1", "w1:A3"}));
}

INSTANTIATE_TEST_SUITE_P(Win, QueueSemantics, ::testing::ValuesIn(kScenarios),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WaitForWork, WakesForDueTimerPostAndNotify) {
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  std::vector<std::string> log;
  LogWindow w(&log, "w");

  // Nothing to do: the wait moves time to the deadline and reports false.
  EXPECT_FALSE(WaitForWork(30000));
  EXPECT_EQ(clock->Now(), 30000u);

  // A timer due before the deadline ends the wait at its due time.
  SetTimer(w.hwnd, 1, 500);
  // Set at 30000 with a period of 500, hence 30500 below.
  EXPECT_TRUE(WaitForWork(60000));
  EXPECT_EQ(clock->Now(), 30500u);
  Pump();
  // The timer repeats and would end a later wait by itself, hiding whether the posted message or
  // the notification did.
  KillTimer(w.hwnd, 1);

  // A posted message: no time passes.
  PostMessage(w.hwnd, WM_A, 0, 0);
  EXPECT_TRUE(WaitForWork(60000));
  EXPECT_EQ(clock->Now(), 30500u);
  Pump();

  // Input (a key from another thread): no time passes either.
  PostInputMessage(w.hwnd, WM_A, 0, 0);
  EXPECT_TRUE(WaitForWork(60000));
  EXPECT_EQ(clock->Now(), 30500u);
  Pump();

  // A source that notifies (bytes arrived).
  clock->Notify();
  // Notify came before the wait began, so it must be remembered until someone waits or the wake-up
  // would be lost.
  EXPECT_TRUE(WaitForWork(60000));
  EXPECT_EQ(clock->Now(), 30500u);
}

TEST(LastError, IsPerThread) {
  SetLastError(5);
  DWORD other = 99;
  // join makes it safe to read other afterwards. It starts at 99, so the 0 must come from the new
  // thread's own error value.
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(GetLastError(), 5u);
  EXPECT_EQ(other, 0u);
}

TEST(KeyState, HighBitWhileHeld) {
  SetKeyStateSource([](int vk) { return vk == VK_F5; });
  // The result is a signed 16-bit value, negative when the high bit is set, so it is cast before
  // the comparison with 0x8000.
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_F5)), 0x8000u);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
  // The source outlasts the test unless it is removed; without one, no key counts as held.
  SetKeyStateSource(nullptr);
  EXPECT_EQ(GetAsyncKeyState(VK_F5), 0);
}

}  // namespace
