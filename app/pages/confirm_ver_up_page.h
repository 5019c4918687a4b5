// Page 2: how to put the handset into its rewrite mode and connect it. Back
// and Next; Next goes on to the version check. A cancel asks first.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CConfirmVerUpPage : public platform::CPropertyPage {
 public:
  CConfirmVerUpPage();

  DECLARE_DYNAMIC(CConfirmVerUpPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  platform::BOOL OnSetActive() override;
  platform::BOOL OnQueryCancel() override;

 private:
  void OnPaint();

  SidePicture sidePicture;
};

}  // namespace norvane::app
