/*
 * Carries the whole program run inside InitInstance: it shows the modal wizard sheet, then turns
 * the page on which the sheet closed into the status that ExitInstance returns.
 */
#include "app/norvane_app.h"

#include "app/ver_up_sheet.h"

namespace norvane::app {

using namespace platform;

CNorvaneApp::CNorvaneApp() = default;
CNorvaneApp::~CNorvaneApp() = default;

IMPLEMENT_DYNAMIC(CNorvaneApp, CWinApp)

const MessageMap* CNorvaneApp::GetThisMessageMap() {
  static constexpr MessageMap kMap{&CWinApp::GetThisMessageMap, {}};
  return &kMap;
}

BOOL CNorvaneApp::InitInstance() {
  InitCommonControls();
  CWinApp::InitInstance();
  CVerUpSheet sheet("バージョンアップツール", nullptr, PAGE_START);
  // Set before DoModal, because the flags are read when the sheet is created.
  sheet.m_psh.dwFlags |= PSH_WIZARD;
  // Every outcome has been shown on a page; the modal result tells nothing more.
  const INT_PTR modal = sheet.DoModal();
  switch (sheet.GetClosingPageIndex()) {
    case PAGE_FINISH_SUCCESS:
      exitStatus = EXIT_AFTER_SUCCESS;
      break;
    case PAGE_FINISH_NO_NECESSITY:
      exitStatus = EXIT_NO_UPDATE_NEEDED;
      break;
    case PAGE_FINISH_NG:
      exitStatus = EXIT_AFTER_FAILURE;
      break;
    default:
      // The sheet closed on none of the three finish pages, so the modal result decides: -1 gives
      // EXIT_NOT_STARTED, zero or more gives EXIT_CANCELLED.
      exitStatus = modal < 0 ? EXIT_NOT_STARTED : EXIT_CANCELLED;
      break;
  }
  return FALSE;
}

int CNorvaneApp::ExitInstance() {
  CWinApp::ExitInstance();
  return exitStatus;
}

}  // namespace norvane::app
