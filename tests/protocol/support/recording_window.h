// A page window stand-in that records what the procedures report to it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/messages.h"
#include "platform/win/win.h"

namespace norvane::testing {

class RecordingWindow : public platform::WindowProcedure {
 public:
  struct Message {
    platform::UINT message;
    platform::WPARAM wParam;
    std::uint64_t time;  // clock tick when it arrived
  };

  RecordingWindow();
  ~RecordingWindow() override;
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  platform::LRESULT HandleMessage(platform::HWND hwnd, platform::UINT message,
                                  platform::WPARAM wParam, platform::LPARAM lParam) override;

  platform::HWND hwnd() const { return hwnd_; }
  const std::vector<Message>& messages() const { return messages_; }
  // The wParam of every message of one kind, in order.
  std::vector<std::uint32_t> Values(platform::UINT message) const;
  std::vector<std::uint32_t> progress() const { return Values(common::WMU_PROGRESS); }
  std::vector<std::uint32_t> phases() const { return Values(common::WMU_STATUS); }
  std::vector<std::uint32_t> timers() const { return Values(platform::WM_TIMER); }
  void Clear() { messages_.clear(); }

 private:
  platform::HWND hwnd_;
  std::vector<Message> messages_;
};

}  // namespace norvane::testing
