/*
 * Sets the wizard buttons and refreshes both version texts at each activation, taking the versions
 * from the parent sheet, and lets a cancel go on only after a Yes.
 */
#include "app/pages/confirm_download_page.h"

#include "app/pages/version_texts.h"
#include "app/ver_up_sheet.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CConfirmDownloadPage::CConfirmDownloadPage() : CPropertyPage(res::IDD_CONFIRM_DOWNLOAD) {}

IMPLEMENT_DYNAMIC(CConfirmDownloadPage, CPropertyPage)

const MessageMap* CConfirmDownloadPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CConfirmDownloadPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CConfirmDownloadPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // Binds the members to the dialog's controls; OnSetActive hands them to ShowVersions, so this
  // exchange has to come first.
  DDX_Control(dx, res::IDC_CURRENT_VERSION, currentVersion);
  DDX_Control(dx, res::IDC_NEW_VERSION, newVersion);
}

BOOL CConfirmDownloadPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_NEXT);
  if (const CVerUpSheet* sheet = FindVerUpSheet(*this))
    ShowVersions(*sheet, currentVersion, newVersion);
  return CPropertyPage::OnSetActive();
}

BOOL CConfirmDownloadPage::OnQueryCancel() {
  // After a No, FALSE keeps the wizard open; after a Yes the base class gives the answer.
  return AskCancel(*this) ? CPropertyPage::OnQueryCancel() : FALSE;
}

void CConfirmDownloadPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
