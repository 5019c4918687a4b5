// The whole version check and version-up as the wizard's pages run them over
// the controller: the check's three procedures (a failed reset or reboot
// reported as remote lock), the package check, the version comparison, then
// both downloads, the pause, the finalisation and the release of the link.
// The result is what the sheet stores and the page it moves to.
#pragma once

#include <string>

#include "platform/win/types.h"
#include "protocol/result_code.h"

namespace norvane::reliability {

enum class Page { kFailure, kNoUpdate, kSuccess };

struct JourneyEnd {
  Page page = Page::kFailure;
  protocol::ResultCode code = protocol::RESULT_OK;
  bool versionUpStarted = false;
};

// Runs on the calling thread with the window standing in for the pages; the
// program's resources and the clock are the caller's.
JourneyEnd RunJourney(platform::HWND page);

const char* PageName(Page page);

}  // namespace norvane::reliability
