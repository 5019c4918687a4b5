// The controller's world in a test: the virtual clock, a machine prefix, the
// simulated handset behind its two in-process ports (made at once or powered
// up later in virtual time), a page window that records the reports, and the
// images of the built-in package.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "package/download_image.h"
#include "platform/clock/virtual_clock.h"
#include "protocol/ver_up_controller.h"
#include "sim/in_process_handset.h"
#include "tests/protocol/support/recording_window.h"
#include "tests/support/temp_prefix.h"

namespace norvane::testing {

// The two images of the built-in package, read once per test program.
const package::DownLoadImage& FirstImage();
const package::DownLoadImage& SecondImage();

// A page window that also notes whether a protocol object was running when
// each report arrived.
class PageWindow : public RecordingWindow {
 public:
  platform::LRESULT HandleMessage(platform::HWND hwnd, platform::UINT message,
                                  platform::WPARAM wParam, platform::LPARAM lParam) override;
  int progressOutsideRuns = 0;  // WMU_PROGRESS while no object was noted as current
  int statusInsideRuns = 0;     // WMU_STATUS while one was
};

// Timing of the handset for these tests: its loader asks for block 1 every
// 10 ms, so every exchange that waits for that NAK waits exactly 10 ms.
sim::HandsetOptions TestHandset();

class ControllerWorld : public ::testing::Test {
 public:
  ControllerWorld();
  ~ControllerWorld() override;

  // The handset, powered up now (`at` 0) or at virtual time `at` from now;
  // `registry` false: its driver names no port.
  void PlugIn(sim::HandsetOptions options, bool registry = true, std::uint64_t at = 0);

  std::uint64_t Now() const { return clock_->Now(); }
  protocol::VerUpController& controller() { return protocol::VerUpController::Instance(); }
  platform::HWND page() const { return window_.hwnd(); }

  // The pages' own sequences: the version check stops at the first failure;
  // the version-up transfers both images, finalises after 2,400 ms and
  // releases the link in every case.
  common::ResultCode VersionCheck(std::string* version);
  common::ResultCode VersionUp(const package::DownLoadImage& first,
                               const package::DownLoadImage& second, bool* finalizeCalled);

  testsupport::TempPrefix prefix_;
  std::shared_ptr<platform::VirtualClock> clock_;
  platform::ScopedClock scopedClock_;
  PageWindow window_;
  std::unique_ptr<sim::InProcessHandset> handset_;

 private:
  class LatePowerUp;
  std::unique_ptr<LatePowerUp> latePowerUp_;
};

}  // namespace norvane::testing
