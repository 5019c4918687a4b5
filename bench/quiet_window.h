// The page window that the benchmarks hand to the system's procedures: it
// takes every message (progress, status) and does nothing with it, so that
// only the procedure itself is measured.
#pragma once

#include "platform/win/win.h"

namespace norvane::bench {

class QuietWindow final : public platform::WindowProcedure {
 public:
  QuietWindow() : hwnd_(platform::CreateWindowHandle(this)) {}
  ~QuietWindow() override { platform::DestroyWindow(hwnd_); }
  QuietWindow(const QuietWindow&) = delete;
  QuietWindow& operator=(const QuietWindow&) = delete;

  platform::HWND hwnd() const { return hwnd_; }

  platform::LRESULT HandleMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                  platform::LPARAM) override {
    return 0;
  }

 private:
  platform::HWND hwnd_;
};

}  // namespace norvane::bench
