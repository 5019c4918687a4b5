// Page 1: the use-consent agreement. Next is offered only while "同意する" is
// checked and refused while "同意しない" is; the choice lives in the two radio
// buttons and so survives moving back and forth. A cancel asks first.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CUseConsentPage : public platform::CPropertyPage {
 public:
  CUseConsentPage();

  DECLARE_DYNAMIC(CUseConsentPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  void DoDataExchange(platform::CDataExchange* dx) override;
  platform::BOOL OnInitDialog() override;
  platform::BOOL OnSetActive() override;
  platform::BOOL OnQueryCancel() override;
  platform::LRESULT OnWizardNext() override;

 private:
  void OnPaint();
  void OnClickedAgree();
  void OnClickedDisagree();
  void OnSetFocusAgreement();
  void LoadAgreementText();

  platform::CButton agreeButton;     // 1005 "同意する"
  platform::CButton disagreeButton;  // 1006 "同意しない"
  platform::CEdit agreementEdit;     // 1007
  SidePicture sidePicture;
};

}  // namespace norvane::app
