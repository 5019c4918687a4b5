/*
 * Fills in both versions from the parent sheet at each activation and leaves Finish as the
 * wizard's button; there is no override for cancelling or finishing, so the base class handles
 * both.
 */
#include "app/pages/finish_no_necessity_page.h"

#include "app/pages/version_texts.h"
#include "app/ver_up_sheet.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CFinishNoNecessityPage::CFinishNoNecessityPage() : CPropertyPage(res::IDD_FINISH_NO_NECESSITY) {}

IMPLEMENT_DYNAMIC(CFinishNoNecessityPage, CPropertyPage)

const MessageMap* CFinishNoNecessityPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CFinishNoNecessityPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CFinishNoNecessityPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, res::IDC_CURRENT_VERSION, currentVersion);
  DDX_Control(dx, res::IDC_NEW_VERSION, newVersion);
}

BOOL CFinishNoNecessityPage::OnSetActive() {
  // Without the Back flag the user cannot return to the earlier pages from here.
  PostWizardButtons(*this, PSWIZB_FINISH);
  // When the parent is not a CVerUpSheet, the two controls keep the text they have.
  if (const CVerUpSheet* sheet = FindVerUpSheet(*this))
    ShowVersions(*sheet, currentVersion, newVersion);
  return CPropertyPage::OnSetActive();
}

void CFinishNoNecessityPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
