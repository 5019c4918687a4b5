/*
 * Owns a window handle whose procedure is the object itself, and stores what arrives there,
 * WM_DESTROY excepted, with the clock's tick, so that a test can read the reports back by kind and
 * in order.
 */
#include "tests/protocol/support/recording_window.h"

#include "platform/clock/clock.h"

namespace norvane::testing {

RecordingWindow::RecordingWindow() : hwnd_(platform::CreateWindowHandle(this)) {}

RecordingWindow::~RecordingWindow() {
  // Runs before the members are destroyed, so a message handled during this call still finds
  // messages_ intact.
  platform::DestroyWindow(hwnd_);
}

platform::LRESULT RecordingWindow::HandleMessage(platform::HWND, platform::UINT message,
                                                 platform::WPARAM wParam, platform::LPARAM) {
  if (message != platform::WM_DESTROY) {
    messages_.push_back(Message{message, wParam, platform::TheClock().Now()});
  }
  return 0;
}

std::vector<std::uint32_t> RecordingWindow::Values(platform::UINT message) const {
  std::vector<std::uint32_t> values;
  for (const Message& m : messages_) {
    if (m.message == message) values.push_back(static_cast<std::uint32_t>(m.wParam));
  }
  return values;
}

}  // namespace norvane::testing
