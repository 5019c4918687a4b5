// Page 3: the version check. Half a second after the page is first shown it
// resets the handset's loader, reboots the handset into it, reads its
// version, loads and verifies the package, hands the package's images to the
// sheet, compares the versions and moves the sheet on by itself: to the
// confirm page, the no-update page or the failure page. Meanwhile the sheet
// is locked: no Cancel, no Close, no Back or Next.
#pragma once

#include "app/pages/page_frame.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"

namespace norvane::app {

// True at program start, cleared when the check begins and never set again:
// the check runs at most once per run of the program.
extern bool versionCheckPending;

class CVerCheckProceedPage : public platform::CPropertyPage {
 public:
  CVerCheckProceedPage();
  ~CVerCheckProceedPage() override;

  DECLARE_DYNAMIC(CVerCheckProceedPage);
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

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  int OnCreate(platform::LPCREATESTRUCT createStruct);
  void OnTimer(platform::UINT_PTR id);
  void OnPaint();

  void ShowCheckProgress(platform::WPARAM percent);
  void RunVersionCheck();

  platform::CStatic checkMessage;    // 1015
  platform::CProgressCtrl checkBar;  // 1014
  platform::CStatic percentLabel;    // 1001
  SidePicture sidePicture;
};

}  // namespace norvane::app
