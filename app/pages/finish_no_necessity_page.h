// Page 7: the handset carries the package's version or a newer one. Shows
// both versions; Finish or Cancel ends the wizard without a question.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CFinishNoNecessityPage : public platform::CPropertyPage {
 public:
  CFinishNoNecessityPage();

  DECLARE_DYNAMIC(CFinishNoNecessityPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  void DoDataExchange(platform::CDataExchange* dx) override;
  platform::BOOL OnSetActive() override;

 private:
  void OnPaint();

  platform::CStatic currentVersion;  // 1021
  platform::CStatic newVersion;      // 1022
  SidePicture sidePicture;
};

}  // namespace norvane::app
