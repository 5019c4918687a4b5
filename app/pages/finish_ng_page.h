// Page 8: the version check or the version-up failed. The reason for the
// sheet's result code is filled in once, when the page's window is made;
// Finish or Cancel ends the wizard without a question.
#pragma once

#include "app/pages/page_frame.h"
#include "common/result_code.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CFinishNgPage : public platform::CPropertyPage {
 public:
  CFinishNgPage();

  DECLARE_DYNAMIC(CFinishNgPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  void DoDataExchange(platform::CDataExchange* dx) override;
  platform::BOOL OnInitDialog() override;
  platform::BOOL OnSetActive() override;

  // The reason line and, for the codes that have one, the advice line.
  void ShowFailureReason(common::ResultCode code);

 private:
  void OnPaint();

  platform::CStatic reasonLine;  // 1011
  platform::CStatic adviceLine;  // 1024
  SidePicture sidePicture;
};

}  // namespace norvane::app
