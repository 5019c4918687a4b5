#include "app/pages/ver_check_proceed_page.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/ver_up_sheet.h"
#include "common/messages.h"
#include "package/download_file.h"
#include "package/version_info.h"
#include "platform/clock/clock.h"
#include "platform/diag/failure_cause.h"
#include "protocol/failure_words.h"
#include "protocol/ver_up_controller.h"
#include "res/resource_ids.h"

namespace norvane::app {
using common::TIMER_PAGE;
using common::TIMER_PAGE_CHECK_PERIOD;
using common::WMU_CHECK_PROGRESS;

using namespace platform;
using common::ResultCode;

bool versionCheckPending = true;

namespace {

// The version text of the loader's answer, without the blanks around it and
// the prompt after it.
std::string VersionLine(std::string text) {
  const std::size_t prompt = text.rfind(">>>");
  if (prompt != std::string::npos) text.erase(prompt);
  const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// Between the reset header and the reboot the loader restarts.
constexpr std::uint32_t kLoaderRestartPauseMs = 2400;
}  // namespace

CVerCheckProceedPage::CVerCheckProceedPage() : CPropertyPage(res::IDD_VERCHECK_PROCEED) {}
CVerCheckProceedPage::~CVerCheckProceedPage() = default;

IMPLEMENT_DYNAMIC(CVerCheckProceedPage, CPropertyPage)

const MessageMap* CVerCheckProceedPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CVerCheckProceedPage::OnCreate>(WM_CREATE),
      OnMessage<&CVerCheckProceedPage::OnTimer>(WM_TIMER),
      OnMessage<&CVerCheckProceedPage::OnPaint>(WM_PAINT),
  };
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CVerCheckProceedPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, res::IDC_CHECK_MESSAGE, checkMessage);
  DDX_Control(dx, res::IDC_CHECK_BAR, checkBar);
  DDX_Control(dx, res::IDC_PERCENT, percentLabel);
}

BOOL CVerCheckProceedPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  return TRUE;
}

BOOL CVerCheckProceedPage::OnSetActive() {
  if (CVerUpSheet* sheet = FindVerUpSheet(*this)) sheet->EnableNavigation(false);
  return CPropertyPage::OnSetActive();
}

BOOL CVerCheckProceedPage::OnKillActive() {
  if (CVerUpSheet* sheet = FindVerUpSheet(*this)) sheet->EnableNavigation(true);
  return CPropertyPage::OnKillActive();
}

// While the handset is being switched into its loader nothing may end the
// wizard.
BOOL CVerCheckProceedPage::OnQueryCancel() {
  return FALSE;
}

// The buttons are off while the check runs; a press that reaches the page
// anyway (a burst of input) must not move the sheet away from it.
LRESULT CVerCheckProceedPage::OnWizardNext() {
  return -1;
}
LRESULT CVerCheckProceedPage::OnWizardBack() {
  return -1;
}

LRESULT CVerCheckProceedPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMU_CHECK_PROGRESS) ShowCheckProgress(wParam);
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

int CVerCheckProceedPage::OnCreate(LPCREATESTRUCT createStruct) {
  if (CPropertyPage::OnCreate(createStruct) == -1) return -1;
  SetTimer(TIMER_PAGE, TIMER_PAGE_CHECK_PERIOD, nullptr);
  return 0;
}

void CVerCheckProceedPage::OnTimer(UINT_PTR) {
  RunVersionCheck();
  Default();
}

void CVerCheckProceedPage::OnPaint() {
  sidePicture.Paint(*this);
}

void CVerCheckProceedPage::ShowCheckProgress(WPARAM percent) {
  if (percent == 0) return;
  const int shown = percent > 100 ? 100 : static_cast<int>(percent);
  checkBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(shown), 0);
  char label[16];
  std::snprintf(label, sizeof label, "%d%%", shown);
  percentLabel.SetWindowText(label);
}

void CVerCheckProceedPage::RunVersionCheck() {
  // Killed whatever timer this is, so that a tick dispatched by a nested
  // message pump cannot start the check again.
  KillTimer(TIMER_PAGE);
  if (!versionCheckPending) return;
  versionCheckPending = false;

  SendMessage(WMU_CHECK_PROGRESS, 1, 0);
  ResultCode result = common::RESULT_OK;
  std::string handsetText;
  std::unique_ptr<package::DownLoadFile> file;
  protocol::VerUpController& controller = protocol::VerUpController::Instance();

  // A handset that takes neither the reset header nor the reboot is most
  // likely remote-locked, whatever the code says.
  if (controller.SendResetHeader(m_hWnd) != common::RESULT_OK) {
    result = common::RESULT_REMOTE_LOCK;
  } else {
    Sleep(kLoaderRestartPauseMs);
    if (controller.RebootLoader(m_hWnd) != common::RESULT_OK) {
      result = common::RESULT_REMOTE_LOCK;
    } else {
      result = controller.ReadVersion(m_hWnd, handsetText);
    }
  }

  CVerUpSheet* sheet = nullptr;
  if (result == common::RESULT_OK) {
    file = std::make_unique<package::DownLoadFile>(m_hWnd, package::PACKAGE_RESOURCE_ID);
    SendMessage(WMU_CHECK_PROGRESS, 100, 0);
    if (!file->IsValid()) {
      result = common::RESULT_PACKAGE_INVALID;
    } else if ((sheet = FindVerUpSheet(*this)) != nullptr) {
      const std::string packageText = file->GetVersionText();
      sheet->SetFirstImage(file->CreateFirstImage());
      sheet->SetSecondImage(file->CreateSecondImage());
      if (!sheet->IsVersionCheckSkipped()) {
        const package::VersionInfo current(handsetText);
        const package::VersionInfo next(packageText);
        if (current.GetModel() != package::MODEL_MARK) {
          result = common::RESULT_WRONG_MODEL;
          platform::NoteFailureCause(protocol::WithCodeName(
              "the handset is another model: it answered the version inquiry with " +
                  protocol::AnswerWords(VersionLine(handsetText)) + ", and this wizard rewrites" +
                  " HV82TL handsets only",
              result));
        } else if (current.Compare(next) > 0) {
          result = common::RESULT_NO_UPDATE_NEEDED;
        }
      }
      sheet->SetCurrentVersionText(handsetText.c_str());
      sheet->SetNewVersionText(packageText.c_str());
    }
  }

  // The sheet moves on from this page only: the page after it, or a closing
  // page. Were the sheet elsewhere, moving it would show an outcome on a page
  // the check did not run on.
  if (result == common::RESULT_OK) {
    if (sheet != nullptr && sheet->GetActivePage() == this) {
      sheet->SetActivePage(sheet->GetPageIndex(this) + 1);
    }
  } else if ((sheet = FindVerUpSheet(*this)) != nullptr) {
    if (result != common::RESULT_NO_UPDATE_NEEDED) sheet->SetResultCode(result);
    if (sheet->GetActivePage() == this) {
      sheet->SetActivePage(result == common::RESULT_NO_UPDATE_NEEDED
                               ? static_cast<CPropertyPage*>(&sheet->FinishNoNecessityPage())
                               : static_cast<CPropertyPage*>(&sheet->FinishNgPage()));
    }
  }
  // The images were copied into the records that the sheet now owns.
  file.reset();
}

}  // namespace norvane::app
