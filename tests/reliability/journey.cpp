#include "tests/reliability/journey.h"

#include <memory>

#include "app/messages.h"
#include "package/download_file.h"
#include "package/version_info.h"
#include "platform/clock/clock.h"
#include "platform/win/win.h"
#include "protocol/ver_up_controller.h"

namespace norvane::reliability {
namespace {

using protocol::ResultCode;

constexpr std::uint32_t kPagePauseMs = 2400;  // before RebootLoader and before Finalize

struct Images {
  std::unique_ptr<package::DownLoadImage> first;
  std::unique_ptr<package::DownLoadImage> second;
};

ResultCode VersionCheck(platform::HWND page, Images* images) {
  auto& controller = protocol::VerUpController::Instance();
  platform::SendMessage(page, app::WMU_CHECK_PROGRESS, 1, 0);
  if (controller.SendResetHeader(page) != protocol::RESULT_OK) return protocol::RESULT_REMOTE_LOCK;
  platform::Sleep(kPagePauseMs);
  if (controller.RebootLoader(page) != protocol::RESULT_OK) return protocol::RESULT_REMOTE_LOCK;
  std::string handsetText;
  const ResultCode read = controller.ReadVersion(page, handsetText);
  if (read != protocol::RESULT_OK) return read;

  package::DownLoadFile file(page, package::PACKAGE_RESOURCE_ID);
  platform::SendMessage(page, app::WMU_CHECK_PROGRESS, 100, 0);
  if (!file.IsValid()) return protocol::RESULT_PACKAGE_INVALID;
  const package::VersionInfo current(handsetText);
  const package::VersionInfo fresh(file.GetVersionText());
  images->first = file.CreateFirstImage();
  images->second = file.CreateSecondImage();
  if (current.GetModel() != package::MODEL_MARK) return protocol::RESULT_WRONG_MODEL;
  if (current.Compare(fresh) > 0) return protocol::RESULT_NO_UPDATE_NEEDED;
  return protocol::RESULT_OK;
}

ResultCode VersionUp(platform::HWND page, const Images& images) {
  auto& controller = protocol::VerUpController::Instance();
  platform::SendMessage(page, app::WMU_PROGRESS, 0, 0);
  ResultCode result = protocol::RESULT_IMAGE_MISSING;
  if (images.first) {
    result = controller.Download(page, *images.first, true);
    if (result == protocol::RESULT_OK) {
      result = images.second ? controller.Download(page, *images.second, false)
                             : protocol::RESULT_IMAGE_MISSING;
    }
    if (result == protocol::RESULT_OK) {
      platform::Sleep(kPagePauseMs);
      result = controller.Finalize(page);
    }
  }
  platform::SendMessage(page, app::WMU_PROGRESS, 0, 0);
  controller.ReleaseLink();
  return result;
}

}  // namespace

JourneyEnd RunJourney(platform::HWND page) {
  JourneyEnd end;
  Images images;
  end.code = VersionCheck(page, &images);
  if (end.code == protocol::RESULT_NO_UPDATE_NEEDED) {
    end.page = Page::kNoUpdate;
    return end;
  }
  if (end.code != protocol::RESULT_OK) return end;
  end.versionUpStarted = true;
  end.code = VersionUp(page, images);
  end.page = end.code == protocol::RESULT_OK ? Page::kSuccess : Page::kFailure;
  return end;
}

const char* PageName(Page page) {
  switch (page) {
    case Page::kFailure:
      return "failure page";
    case Page::kNoUpdate:
      return "no-update page";
    case Page::kSuccess:
      return "success page";
  }
  return "?";
}

}  // namespace norvane::reliability
