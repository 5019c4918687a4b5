/*
 * Opens the wizard with Next as its only enabled navigation button, and passes a cancel on to the
 * base class only when the user confirms it.
 */
#include "app/pages/start_page.h"

#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CStartPage::CStartPage() : CPropertyPage(res::IDD_START) {}

IMPLEMENT_DYNAMIC(CStartPage, CPropertyPage)

const MessageMap* CStartPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {OnMessage<&CStartPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

BOOL CStartPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

BOOL CStartPage::OnQueryCancel() {
  // A No returns FALSE, which leaves the wizard on this page.
  return AskCancel(*this) ? CPropertyPage::OnQueryCancel() : FALSE;
}

void CStartPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
