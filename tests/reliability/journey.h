// The whole version check and version-up as the user makes them: the
// program's application object run to its end through the headless
// front-end, the user going straight through the wizard (agreeing, pressing
// Next) and holding Ctrl+Shift+F5 as it starts, so that the trace log is on.
// The result is the closing page, the sheet's result code and what the
// failure page says.
#pragma once

#include <string>
#include <vector>

#include "common/result_code.h"

namespace norvane::reliability {

enum class Page { kFailure, kNoUpdate, kSuccess, kNone };

struct JourneyEnd {
  Page page = Page::kNone;
  common::ResultCode code = common::RESULT_OK;  // the sheet's, as it closed
  bool versionUpStarted = false;
  std::string reason;                 // the failure page's reason line
  std::string advice;                 // and its advice line
  std::vector<std::string> failures;  // of the script: steps that never came
};

// Runs on the calling thread; the clock, the resources and the handset are
// the caller's.
JourneyEnd RunJourney();

const char* PageName(Page page);

}  // namespace norvane::reliability
