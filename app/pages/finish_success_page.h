// Page 6: the version-up succeeded. Finish alone; Cancel and the Close item
// are disabled, so Finish, which first shows the notice about the packet
// settings, is the only way out.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

// The notice shown on Finish, captioned with the application's name.
extern const char kAfterVersionUpNotice[];

class CFinishSuccessPage : public platform::CPropertyPage {
 public:
  CFinishSuccessPage();

  DECLARE_DYNAMIC(CFinishSuccessPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  platform::BOOL OnSetActive() override;
  platform::BOOL OnWizardFinish() override;

 private:
  void OnPaint();

  SidePicture sidePicture;
};

}  // namespace norvane::app
