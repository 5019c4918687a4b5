// Page 5: the version-up. A tenth of a second after the page is first shown
// it starts the animation and runs the driver, which has the controller
// transfer the two images that the version check left in the sheet and then
// finalise the handset. One progress bar covers the whole version-up: each
// stage owns a band of it (download_stages.h). When the driver returns the
// page stores its result in the sheet and moves to the success or the failure
// page. The sheet stays locked meanwhile.
#pragma once

#include <cstdint>

#include "app/pages/page_frame.h"
#include "common/result_code.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

class CDownLoadProceedPage : public platform::CPropertyPage {
 public:
  CDownLoadProceedPage();
  ~CDownLoadProceedPage() override;

  DECLARE_DYNAMIC(CDownLoadProceedPage);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  void DoDataExchange(platform::CDataExchange* dx) override;
  platform::BOOL OnInitDialog() override;
  platform::BOOL OnSetActive() override;
  platform::BOOL OnKillActive() override;
  platform::BOOL OnQueryCancel() override;
  // Refused: the page moves the sheet on by itself when its work is done.
  platform::LRESULT OnWizardNext() override;
  platform::LRESULT OnWizardBack() override;

  std::int32_t GetStage() const { return stage; }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  void OnTimer(platform::UINT_PTR id);
  void OnDestroy();
  int OnCreate(platform::LPCREATESTRUCT createStruct);
  void OnPaint();

  void OnStartDownload();
  common::ResultCode RunVersionUp();
  void AdvanceStage(int phase);
  void ShowPhaseText(int phase);
  void ShowProgress(unsigned percent);

  std::int32_t stage = 0;
  std::int32_t creep = 0;
  platform::CProgressCtrl progressBar;  // 1000
  platform::CStatic percentLabel;       // 1001
  platform::CStatic statusLine;         // 1003
  platform::CAnimateCtrl animation;     // 1013
  SidePicture sidePicture;
};

}  // namespace norvane::app
