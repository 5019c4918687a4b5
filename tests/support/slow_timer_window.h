// A window whose timer takes longer to handle than its period, as the
// version-up page's animation does on a slow machine or under a fast clock:
// each tick is due again before its handler is done, so the thread's queue
// never runs empty. A pump that waits for an empty queue never returns.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/win/win.h"

namespace norvane::testsupport {

class SlowTimerWindow : public platform::WindowProcedure {
 public:
  // A period of 1 ms, and each tick takes 5 ms of the clock.
  SlowTimerWindow() : hwnd(platform::CreateWindowHandle(this)) {
    platform::SetTimer(hwnd, kTimer, kPeriodMs);
  }
  ~SlowTimerWindow() override { platform::DestroyWindow(hwnd); }
  SlowTimerWindow(const SlowTimerWindow&) = delete;
  SlowTimerWindow& operator=(const SlowTimerWindow&) = delete;

  platform::LRESULT HandleMessage(platform::HWND, platform::UINT message, platform::WPARAM,
                                  platform::LPARAM) override {
    if (message == platform::WM_TIMER) {
      ++ticks;
      platform::Sleep(kHandlerMs);
    }
    return 0;
  }

  static constexpr std::uintptr_t kTimer = 77;
  static constexpr platform::UINT kPeriodMs = 1;
  static constexpr std::uint32_t kHandlerMs = 5;
  platform::HWND hwnd;
  int ticks = 0;
};

}  // namespace norvane::testsupport
