// One run of the wizard program as a user would make it: the application
// object run to its end through the headless front-end, against the
// in-process simulated handset (or none), under the virtual clock, in a
// machine prefix of its own. The run records what the user saw: the pages in
// order, the progress bars and the status line at every paint, the sheet's
// result code, and the program's exit status.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ver_up_sheet.h"
#include "common/result_code.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/resource.h"
#include "platform/ui/front_end.h"
#include "sim/in_process_handset.h"
#include "tests/support/headless_front_end.h"
#include "tests/support/temp_prefix.h"

namespace norvane::app::test {

// The machine prefix of one run (tests/support/temp_prefix.h).
using testsupport::TempPrefix;

// The progress page's bar as a paint showed it.
struct BarSample {
  std::int32_t stage;  // the version-up page's stage; 0 on the check page
  int position;
  std::string label;
  bool operator==(const BarSample&) const = default;
};

// What the user saw, recorded at every paint and page change. Forwards
// everything to the headless front-end, which plays the script.
class SeenRecorder final : public platform::FrontEnd {
 public:
  explicit SeenRecorder(platform::HeadlessFrontEnd& ui);
  ~SeenRecorder() override;

  std::vector<BarSample> checkBar;       // page 3's bar, each change
  std::vector<BarSample> downloadBar;    // page 5's bar, each change
  std::vector<std::string> statusTexts;  // page 5's status line, each change
  common::ResultCode resultCode = 0;     // the sheet's, as it closed

  void SheetOpened(platform::HWND sheet) override { ui_.SheetOpened(sheet); }
  void SheetClosed(platform::HWND sheet) override;
  void PageChanged(platform::HWND sheet, int index) override;
  void WindowPainted(platform::HWND hwnd) override;
  int AskMessageBox(const platform::MessageBoxRequest& box) override {
    return ui_.AskMessageBox(box);
  }
  bool OnIdle(platform::HWND sheet) override { return ui_.OnIdle(sheet); }
  std::uint64_t IdleDeadline() override { return ui_.IdleDeadline(); }

 private:
  void Sample();

  platform::HeadlessFrontEnd& ui_;
  platform::FrontEnd* previous_;
};

class WizardRun {
 public:
  // `handset` none: nothing is plugged in.
  explicit WizardRun(std::optional<sim::HandsetOptions> handset = sim::HandsetOptions{});
  ~WizardRun();

  platform::HeadlessFrontEnd& ui() { return ui_; }
  sim::InProcessHandset* handset() { return handset_.get(); }
  platform::VirtualClock& clock() { return *clock_; }
  const SeenRecorder& seen() const { return recorder_; }
  const std::string& prefix() const { return prefix_.root(); }

  // Runs the program's application object to its end; its exit status.
  int Run();

 private:
  TempPrefix prefix_;
  std::shared_ptr<platform::VirtualClock> clock_;
  platform::ScopedClock installedClock_;
  platform::ScopedResourceModule resources_;
  std::unique_ptr<sim::InProcessHandset> handset_;
  platform::HeadlessFrontEnd ui_;
  SeenRecorder recorder_;
};

// The wizard's sheet as the front-end runs it.
inline CVerUpSheet* VerUpSheet(platform::HeadlessFrontEnd& ui) {
  return dynamic_cast<CVerUpSheet*>(ui.SheetObject());
}

}  // namespace norvane::app::test
