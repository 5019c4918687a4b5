/*
 * Lets the user go on only by way of the agreement. The text is loaded from a resource once, when
 * the dialog is initialised. From then on the two choice buttons drive the sheet's Next button:
 * agreeing posts Back and Next, disagreeing posts Back alone. OnSetActive works the same setting
 * out again on each return to the page, and OnWizardNext refuses the step while disagreement is
 * checked.
 */
#include "app/pages/use_consent_page.h"

#include <string>

#include "platform/ui/app.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CUseConsentPage::CUseConsentPage() : CPropertyPage(res::IDD_USE_CONSENT) {}

IMPLEMENT_DYNAMIC(CUseConsentPage, CPropertyPage)

const MessageMap* CUseConsentPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CUseConsentPage::OnPaint>(WM_PAINT),
      OnCommand<&CUseConsentPage::OnClickedAgree>(BN_CLICKED, res::IDC_AGREE),
      OnCommand<&CUseConsentPage::OnClickedDisagree>(BN_CLICKED, res::IDC_DISAGREE),
      OnCommand<&CUseConsentPage::OnSetFocusAgreement>(EN_SETFOCUS, res::IDC_AGREEMENT),
  };
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void CUseConsentPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, res::IDC_AGREE, agreeButton);
  DDX_Control(dx, res::IDC_DISAGREE, disagreeButton);
  DDX_Control(dx, res::IDC_AGREEMENT, agreementEdit);
}

BOOL CUseConsentPage::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  // Comes after the base class call, whose data exchange attaches agreementEdit to its control.
  LoadAgreementText();
  return result;
}

// The resource's bytes as they stand (Shift_JIS, CR LF, no NUL of its own):
// exactly as many as its size. A missing text leaves the box empty.
void CUseConsentPage::LoadAgreementText() {
  HRSRC found = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(res::IDR_AGREEMENT), "TEXT");
  if (found == nullptr) return;
  HGLOBAL loaded = LoadResource(AfxGetResourceHandle(), found);
  const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
  if (bytes == nullptr) return;
  // The length is passed explicitly because the resource has no terminator; the string copy then
  // supplies the one that SetWindowText needs.
  const std::string text(static_cast<const char*>(bytes),
                         SizeofResource(AfxGetResourceHandle(), found));
  agreementEdit.SetWindowText(text.c_str());
}

BOOL CUseConsentPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_BACK);
  // Coming back with the agreement already checked posts a second setting, which overrides the one
  // above and turns Next on again.
  if (agreeButton.GetCheck() == BST_CHECKED) PostWizardButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CUseConsentPage::OnClickedAgree() {
  if (agreeButton.GetCheck() == BST_CHECKED) PostWizardButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
}

void CUseConsentPage::OnClickedDisagree() {
  // Takes Next away again when the user changes from agreeing to disagreeing.
  if (disagreeButton.GetCheck() == BST_CHECKED) PostWizardButtons(*this, PSWIZB_BACK);
}

// The text is never shown selected as a whole, and the view returns to its
// start.
void CUseConsentPage::OnSetFocusAgreement() {
  // Equal start and end leave nothing selected, and FALSE lets the box scroll to the caret.
  agreementEdit.SetSel(0, 0, FALSE);
}

LRESULT CUseConsentPage::OnWizardNext() {
  // The result -1 keeps the sheet on this page.
  if (disagreeButton.GetCheck() == BST_CHECKED) return -1;
  return CPropertyPage::OnWizardNext();
}

BOOL CUseConsentPage::OnQueryCancel() {
  return AskCancel(*this) ? CPropertyPage::OnQueryCancel() : FALSE;
}

void CUseConsentPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
