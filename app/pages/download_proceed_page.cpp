#include "app/pages/download_proceed_page.h"

#include <cstdio>

#include "app/pages/download_stages.h"
#include "app/ver_up_sheet.h"
#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/ui/app.h"
#include "protocol/ver_up_controller.h"
#include "res/resource_ids.h"

namespace norvane::app {
using common::PhaseText;
using common::TIMER_PAGE;
using common::TIMER_PAGE_CREEP_PERIOD;
using common::TIMER_START_DOWNLOAD;
using common::TIMER_START_DOWNLOAD_PERIOD;
using common::WMU_PROGRESS;
using common::WMU_START_DOWNLOAD;
using common::WMU_STATUS;

using namespace platform;
using common::ResultCode;

namespace {
// The loader restarts after the second image's reset header before the
// handset's command line answers.
constexpr std::uint32_t kFinalizePauseMs = 2400;
// Lets the bar be seen moving.
constexpr std::uint32_t kProgressPauseMs = 10;
}  // namespace

CDownLoadProceedPage::CDownLoadProceedPage() : CPropertyPage(res::IDD_DOWNLOAD_PROCEED) {}
CDownLoadProceedPage::~CDownLoadProceedPage() = default;

IMPLEMENT_DYNAMIC(CDownLoadProceedPage, CPropertyPage)

const MessageMap* CDownLoadProceedPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CDownLoadProceedPage::OnTimer>(WM_TIMER),
      OnMessage<&CDownLoadProceedPage::OnDestroy>(WM_DESTROY),
      OnMessage<&CDownLoadProceedPage::OnCreate>(WM_CREATE),
      OnMessage<&CDownLoadProceedPage::OnPaint>(WM_PAINT),
  };
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CDownLoadProceedPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, res::IDC_DOWNLOAD_BAR, progressBar);
  DDX_Control(dx, res::IDC_PERCENT, percentLabel);
  DDX_Control(dx, res::IDC_STATUS, statusLine);
  DDX_Control(dx, res::IDC_ANIMATION, animation);
}

BOOL CDownLoadProceedPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  stage = STAGE_IDLE;
  creep = 0;
  return TRUE;
}

BOOL CDownLoadProceedPage::OnSetActive() {
  if (CVerUpSheet* sheet = FindVerUpSheet(*this)) sheet->EnableNavigation(false);
  return CPropertyPage::OnSetActive();
}

BOOL CDownLoadProceedPage::OnKillActive() {
  if (CVerUpSheet* sheet = FindVerUpSheet(*this)) sheet->EnableNavigation(true);
  return CPropertyPage::OnKillActive();
}

// A version-up cannot be interrupted: every way of cancelling ends here.
BOOL CDownLoadProceedPage::OnQueryCancel() {
  return FALSE;
}

// The buttons are off while the version-up runs; a press that reaches the
// page anyway (a burst of input) must not move the sheet away from it.
LRESULT CDownLoadProceedPage::OnWizardNext() {
  return -1;
}
LRESULT CDownLoadProceedPage::OnWizardBack() {
  return -1;
}

LRESULT CDownLoadProceedPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WMU_START_DOWNLOAD:
      OnStartDownload();
      break;
    case WMU_PROGRESS:
      ShowProgress(static_cast<unsigned>(wParam));
      break;
    case WMU_STATUS:
      AdvanceStage(static_cast<int>(wParam));
      ShowPhaseText(static_cast<int>(wParam));
      break;
    default:
      break;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

int CDownLoadProceedPage::OnCreate(LPCREATESTRUCT createStruct) {
  if (CPropertyPage::OnCreate(createStruct) == -1) return -1;
  SetTimer(TIMER_START_DOWNLOAD, TIMER_START_DOWNLOAD_PERIOD, nullptr);
  return 0;
}

void CDownLoadProceedPage::OnTimer(UINT_PTR id) {
  if (id == TIMER_START_DOWNLOAD) {
    SendMessage(WMU_START_DOWNLOAD, 0, 0);
  } else if (id == TIMER_PAGE && stage == STAGE_INITIALISE) {
    // The handset's initialisation reports no percentage: creep towards 99.
    creep = NextCreep(creep);
    ShowProgress(static_cast<unsigned>(creep));
  }
  Default();
}

void CDownLoadProceedPage::OnDestroy() {
  CPropertyPage::OnDestroy();
  KillTimer(TIMER_START_DOWNLOAD);
  animation.Close();
  protocol::VerUpController::Instance().ReleaseLink();
}

void CDownLoadProceedPage::OnPaint() {
  sidePicture.Paint(*this);
}

void CDownLoadProceedPage::OnStartDownload() {
  animation.Open(res::IDR_TRANSFER_AVI);
  animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
  // Killed before the run, so that a nested message pump cannot start a
  // second one.
  KillTimer(TIMER_START_DOWNLOAD);
  const ResultCode result = RunVersionUp();
  // The sheet moves on from this page only: to the page after it, or to the
  // failure page.
  if (CVerUpSheet* sheet = FindVerUpSheet(*this)) {
    sheet->SetResultCode(result);
    if (sheet->GetActivePage() == this) {
      if (result == common::RESULT_OK) {
        sheet->SetActivePage(sheet->GetPageIndex(this) + 1);
      } else {
        sheet->SetActivePage(&sheet->FinishNgPage());
      }
    }
  }
}

ResultCode CDownLoadProceedPage::RunVersionUp() {
  SendMessage(WMU_PROGRESS, 0, 0);
  statusLine.SetWindowText("");
  stage = STAGE_IDLE;

  protocol::VerUpController& controller = protocol::VerUpController::Instance();
  ResultCode result = common::RESULT_IMAGE_MISSING;
  CVerUpSheet* sheet = FindVerUpSheet(*this);
  const package::DownLoadImage* first = sheet ? sheet->GetFirstImage() : nullptr;
  if (first != nullptr) {
    result = controller.Download(m_hWnd, *first, true);
    if (result == common::RESULT_OK) {
      const package::DownLoadImage* second = sheet->GetSecondImage();
      if (second == nullptr) {
        result = common::RESULT_IMAGE_MISSING;
      } else {
        result = controller.Download(m_hWnd, *second, false);
        if (result == common::RESULT_OK) {
          Sleep(kFinalizePauseMs);
          result = controller.Finalize(m_hWnd);
        }
      }
    }
  }

  // After a complete run the stage is STAGE_DONE and this shows 100; after a
  // failure the bar falls back to the base of the stage reached.
  SendMessage(WMU_PROGRESS, 0, 0);
  controller.ReleaseLink();
  KillTimer(TIMER_PAGE);
  return result;
}

void CDownLoadProceedPage::AdvanceStage(int phase) {
  const StageTransition t = StageAfter(stage, phase);
  stage = t.next;
  if (t.resetCreep) creep = 0;
  if (t.startCreepTimer) SetTimer(TIMER_PAGE, TIMER_PAGE_CREEP_PERIOD, nullptr);
  if (t.stopCreepTimer) KillTimer(TIMER_PAGE);
}

void CDownLoadProceedPage::ShowPhaseText(int phase) {
  statusLine.SetWindowText(PhaseText(phase));
}

void CDownLoadProceedPage::ShowProgress(unsigned percent) {
  const int position = BarPosition(stage, percent);
  if (static_cast<int>(progressBar.SendMessage(PBM_GETPOS, 0, 0)) == position) return;
  progressBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0);
  char label[16];
  std::snprintf(label, sizeof label, "%d%%", position);
  percentLabel.SetWindowText(label);
  Sleep(kProgressPauseMs);
}

}  // namespace norvane::app
