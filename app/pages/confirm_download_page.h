// Page 4: the last chance to decide. Shows the handset's and the package's
// version; Next starts the version-up, there is no way back. A cancel asks
// first.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CConfirmDownloadPage : public platform::CPropertyPage {
 public:
  CConfirmDownloadPage();

  DECLARE_DYNAMIC(CConfirmDownloadPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  void DoDataExchange(platform::CDataExchange* dx) override;
  platform::BOOL OnSetActive() override;
  platform::BOOL OnQueryCancel() override;

 private:
  void OnPaint();

  platform::CStatic currentVersion;  // 1021
  platform::CStatic newVersion;      // 1022
  SidePicture sidePicture;
};

}  // namespace norvane::app
