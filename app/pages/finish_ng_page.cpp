#include "app/pages/finish_ng_page.h"

#include <string>

#include "app/ver_up_sheet.h"
#include "common/failure_reason.h"
#include "res/resource_ids.h"

namespace norvane::app {
using common::ShowFailureReason;

using namespace platform;

namespace {
// A static text as the failure-reason mapping writes it.
struct StaticLine {
  CStatic& control;
  void SetText(const std::string& text) { control.SetWindowText(text.c_str()); }
};
}  // namespace

CFinishNgPage::CFinishNgPage() : CPropertyPage(res::IDD_FINISH_NG) {}

IMPLEMENT_DYNAMIC(CFinishNgPage, CPropertyPage)

const MessageMap* CFinishNgPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {OnMessage<&CFinishNgPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CFinishNgPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, res::IDC_FAILURE_REASON, reasonLine);
  DDX_Control(dx, res::IDC_FAILURE_ADVICE, adviceLine);
}

// The sheet enters a closing page once per run, so the reason filled in here
// always belongs to the code that led to the page.
BOOL CFinishNgPage::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  if (const CVerUpSheet* sheet = FindVerUpSheet(*this)) ShowFailureReason(sheet->GetResultCode());
  return result;
}

BOOL CFinishNgPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

void CFinishNgPage::ShowFailureReason(common::ResultCode code) {
  StaticLine reason{reasonLine};
  StaticLine advice{adviceLine};
  common::ShowFailureReason(code, reason, advice);
}

void CFinishNgPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
