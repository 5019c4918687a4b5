// The wizard sheet: the nine pages in their order, the state that the pages
// share during one run (the result code of a failed step, the package's two
// images, the handset's and the package's versions, the service flag), and
// the lock on closing and navigation that the two progress pages hold while
// they talk to the handset.
#pragma once

#include <cstdint>
#include <memory>

#include "app/pages/confirm_download_page.h"
#include "app/pages/confirm_ver_up_page.h"
#include "app/pages/download_proceed_page.h"
#include "app/pages/finish_ng_page.h"
#include "app/pages/finish_no_necessity_page.h"
#include "app/pages/finish_success_page.h"
#include "app/pages/start_page.h"
#include "app/pages/use_consent_page.h"
#include "app/pages/ver_check_proceed_page.h"
#include "common/result_code.h"
#include "package/download_image.h"
#include "package/version_info.h"
#include "platform/ui/property_sheet.h"

namespace norvane::app {

// The pages by index in the sheet.
inline constexpr int PAGE_START = 0;
inline constexpr int PAGE_USE_CONSENT = 1;
inline constexpr int PAGE_CONFIRM_VERUP = 2;
inline constexpr int PAGE_VERCHECK_PROCEED = 3;
inline constexpr int PAGE_CONFIRM_DOWNLOAD = 4;
inline constexpr int PAGE_DOWNLOAD_PROCEED = 5;
inline constexpr int PAGE_FINISH_SUCCESS = 6;
inline constexpr int PAGE_FINISH_NO_NECESSITY = 7;
inline constexpr int PAGE_FINISH_NG = 8;

class CVerUpSheet : public platform::CPropertySheet {
 public:
  CVerUpSheet(const char* caption, platform::CWnd* parent, platform::UINT selectPage);
  ~CVerUpSheet() override;

  DECLARE_DYNAMIC(CVerUpSheet);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  platform::BOOL OnInitDialog() override;

  void SetResultCode(common::ResultCode code) { resultCode = code; }
  common::ResultCode GetResultCode() const { return resultCode; }

  // The sheet takes the image; one it held before is released and deleted.
  void SetFirstImage(std::unique_ptr<package::DownLoadImage> image);
  void SetSecondImage(std::unique_ptr<package::DownLoadImage> image);
  // The held image, still owned by the sheet, or none.
  package::DownLoadImage* GetFirstImage() const { return firstImage.get(); }
  package::DownLoadImage* GetSecondImage() const { return secondImage.get(); }

  void SetCurrentVersionText(const char* text);
  void SetNewVersionText(const char* text);
  const package::VersionInfo& GetCurrentVersion() const { return currentVersion; }
  const package::VersionInfo& GetNewVersion() const { return newVersion; }

  std::int32_t IsVersionCheckSkipped() const { return skipVersionCheck; }

  // false sets the lock: no Cancel, a greyed Close item, no wizard button;
  // true lifts it again.
  void EnableNavigation(bool enable);

  // The page that was active when the sheet's window closed, -1 before: how
  // the run ended, for the program's exit status.
  int GetClosingPageIndex() const { return closingPage; }

  // The closing pages, which the progress pages move to directly.
  CFinishNoNecessityPage& FinishNoNecessityPage() { return finishNoNecessityPage; }
  CFinishNgPage& FinishNgPage() { return finishNgPage; }

 private:
  void OnClose();
  void OnDestroy();
  void ReadStartUpKeys();
  static void Free(std::unique_ptr<package::DownLoadImage>& slot);

  CStartPage startPage;
  CUseConsentPage useConsentPage;
  CConfirmVerUpPage confirmVerUpPage;
  CVerCheckProceedPage verCheckProceedPage;
  CConfirmDownloadPage confirmDownloadPage;
  CDownLoadProceedPage downLoadProceedPage;
  CFinishSuccessPage finishSuccessPage;
  CFinishNoNecessityPage finishNoNecessityPage;
  CFinishNgPage finishNgPage;

  common::ResultCode resultCode = common::RESULT_OK;
  std::unique_ptr<package::DownLoadImage> firstImage;
  std::unique_ptr<package::DownLoadImage> secondImage;
  package::VersionInfo currentVersion;
  package::VersionInfo newVersion;
  std::int32_t skipVersionCheck = 0;
  int closingPage = -1;
};

}  // namespace norvane::app
