// Page 0: the welcome page. Next alone; a cancel asks first.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CStartPage : public platform::CPropertyPage {
 public:
  CStartPage();

  DECLARE_DYNAMIC(CStartPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  platform::BOOL OnSetActive() override;
  platform::BOOL OnQueryCancel() override;

 private:
  void OnPaint();

  SidePicture sidePicture;
};

}  // namespace norvane::app
