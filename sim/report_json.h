// hv82tl-sim's report: what the handset saw of the version-up, as JSON.
#pragma once

#include <string>

#include "sim/model/report.h"
#include "sim/package_reference.h"

namespace norvane::sim {

struct ReportSetting {
  const PackageReference* package = nullptr;  // compared byte for byte when given
  std::string endedBy;                        // why the simulator stopped
  std::string versionText;                    // what the handset answers to "VER"
};

std::string ReportJson(const HandsetReport& report, const ReportSetting& setting);

// A JSON string literal of `text`, bytes outside printable ASCII escaped.
std::string JsonString(const std::string& text);

}  // namespace norvane::sim
