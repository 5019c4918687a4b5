/*
 * Offers Back and Next at each activation and puts a question before a cancel; apart from painting
 * the side picture, the page leaves its behaviour to the base class.
 */
#include "app/pages/confirm_ver_up_page.h"

#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CConfirmVerUpPage::CConfirmVerUpPage() : CPropertyPage(res::IDD_CONFIRM_VERUP) {}

IMPLEMENT_DYNAMIC(CConfirmVerUpPage, CPropertyPage)

const MessageMap* CConfirmVerUpPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {OnMessage<&CConfirmVerUpPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

BOOL CConfirmVerUpPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

BOOL CConfirmVerUpPage::OnQueryCancel() {
  // On No the base class is not asked at all, and FALSE keeps the wizard running.
  return AskCancel(*this) ? CPropertyPage::OnQueryCancel() : FALSE;
}

void CConfirmVerUpPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
