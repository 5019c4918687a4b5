/*
 * Constructing a run resets the process state and then builds the handset, if one is wanted;
 * running it creates the application object and enters the framework's main function. Meanwhile
 * the recorder stands as the installed front-end: a paint, page change or sheet close first
 * samples the page controls into its public records, then goes on to the headless front-end it
 * wraps.
 */
#include "tests/app/wizard_run.h"

#include <stdlib.h>

#include <filesystem>

#include "app/norvane_app.h"
#include "app/pages/download_proceed_page.h"
#include "app/pages/ver_check_proceed_page.h"
#include "app/ver_up_sheet.h"
#include "link/comm_log.h"
#include "link/trace_log_switch.h"
#include "platform/ui/app.h"
#include "res/program_resources.h"
#include "res/resource_ids.h"
#include "tests/support/process_state.h"

namespace norvane::app::test {

using namespace platform;

// InstallFrontEnd hands back the front-end it replaces, which the destructor reinstalls, so nested
// recorders must end in reverse order.
SeenRecorder::SeenRecorder(HeadlessFrontEnd& ui) : ui_(ui), previous_(InstallFrontEnd(this)) {}

SeenRecorder::~SeenRecorder() {
  InstallFrontEnd(previous_);
}

void SeenRecorder::SheetClosed(HWND sheet) {
  Sample();
  if (auto* verUp = dynamic_cast<CVerUpSheet*>(CWnd::FromHandle(sheet)))
    resultCode = verUp->GetResultCode();
  ui_.SheetClosed(sheet);
}

// A page that moves the sheet on hides itself without another paint: its
// last state is read as it is left.
void SeenRecorder::PageChanged(HWND sheet, int index) {
  Sample();
  ui_.PageChanged(sheet, index);
}

void SeenRecorder::WindowPainted(HWND hwnd) {
  Sample();
  ui_.WindowPainted(hwnd);
}

namespace {

// Compares with the last entry only, so a value that returns is kept: 10, 10, 20, 10 is recorded
// as 10, 20, 10.
template <class T>
void AppendChange(std::vector<T>& record, T value) {
  if (record.empty() || !(record.back() == value)) record.push_back(std::move(value));
}

std::string ControlText(HWND page, int id) {
  std::string text;
  if (CWnd* control = CWnd::FromHandle(GetDlgItem(page, id))) control->GetWindowText(text);
  return text;
}

int BarPositionOf(HWND page, int id) {
  return static_cast<int>(SendMessage(GetDlgItem(page, id), PBM_GETPOS, 0, 0));
}

}  // namespace

void SeenRecorder::Sample() {
  auto* sheet = dynamic_cast<CVerUpSheet*>(ui_.SheetObject());
  if (sheet == nullptr) return;
  // A page counts once its window exists, whichever window was painted; AppendChange keeps an
  // unchanged page from adding entries.
  if (HWND check = sheet->GetPage(PAGE_VERCHECK_PROCEED)->m_hWnd) {
    AppendChange(checkBar, BarSample{0, BarPositionOf(check, res::IDC_CHECK_BAR),
                                     ControlText(check, res::IDC_PERCENT)});
  }
  auto* download = dynamic_cast<CDownLoadProceedPage*>(sheet->GetPage(PAGE_DOWNLOAD_PROCEED));
  if (download != nullptr && download->m_hWnd != nullptr) {
    AppendChange(downloadBar, BarSample{download->GetStage(),
                                        BarPositionOf(download->m_hWnd, res::IDC_DOWNLOAD_BAR),
                                        ControlText(download->m_hWnd, res::IDC_PERCENT)});
    AppendChange(statusTexts, ControlText(download->m_hWnd, res::IDC_STATUS));
  }
}

WizardRun::WizardRun(std::optional<sim::HandsetOptions> handset)
    : clock_(std::make_shared<VirtualClock>()),
      installedClock_(clock_),
      resources_(&res::ProgramResources()),
      recorder_(ui_) {
  testsupport::ResetProcessState();
  if (handset) {
    handset_ = std::make_unique<sim::InProcessHandset>(*handset, *clock_,
                                                       sim::PlatformDeviceTable(), prefix_.root());
  }
}

// This body runs before the members are destroyed, so the link state is reset while the handset
// and clock still exist.
WizardRun::~WizardRun() {
  testsupport::ResetLinkState();
}

int WizardRun::Run() {
  CNorvaneApp app;
  return AfxWinMain();
}

}  // namespace norvane::app::test
