/*
 * Supplies the two timing presets and builds a handset version text that stands in a chosen
 * relation to a package's. NumberAfter picks three numbers out of the package's text;
 * VersionTextFor shifts one of them, or swaps the model name, and prints them again. No state is
 * kept between calls.
 */
#include "sim/model/options.h"

#include <cstdio>
#include <cstdlib>

namespace norvane::sim {

Timing Timing::Realistic() {
  return Timing{.blockLatencyMs = 40,
                .progressIntervalMs = 1500,
                .phaseDelayMs = 2000,
                .nakIntervalMs = 3000,
                .frameTimeoutMs = 1000,
                .blockTimeoutMs = 10000,
                .rebootDelayMs = 1000,
                .restartMs = 4000,
                .sumDelayMs = 6000,
                .shipmentDelayMs = 2000,
                .finalizeDelayMs = 4000};
}

Timing Timing::Fast() {
  return Timing{.blockLatencyMs = 0,
                .progressIntervalMs = 20,
                .phaseDelayMs = 200,
                .nakIntervalMs = 1000,
                .frameTimeoutMs = 1000,
                .blockTimeoutMs = 10000,
                .rebootDelayMs = 500,
                .restartMs = 1000,
                .sumDelayMs = 3000,
                .shipmentDelayMs = 1000,
                .finalizeDelayMs = 3000};
}

namespace {

// Reads the number behind the first occurrence of the keyword; atoi skips the blank before it and
// stops at the first non-digit, so "Revision 15 Release 2" gives 15 for "Revision".
int NumberAfter(const std::string& text, const char* keyword) {
  const auto at = text.find(keyword);
  if (at == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + std::char_traits<char>::length(keyword));
}

}  // namespace

std::string VersionTextFor(VersionRelation relation, const std::string& packageVersion) {
  int version = NumberAfter(packageVersion, "Version");
  int revision = NumberAfter(packageVersion, "Revision");
  int release = NumberAfter(packageVersion, "Release");
  const char* model = "HV82TL";
  switch (relation) {
    case VersionRelation::kOlder:
      // Lowers the last of the three numbers that is still above 0: 2/15/2 becomes 2/15/1, and
      // 2/15/0 becomes 2/14/0.
      if (release > 0) {
        --release;
      } else if (revision > 0) {
        --revision;
      } else {
        --version;
      }
      break;
    case VersionRelation::kSame:
      break;
    case VersionRelation::kNewer:
      ++release;
      break;
    case VersionRelation::kOtherModel:
      model = "HV71PS";
      break;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s Version %d Revision %d Release %d $Change: 4700 $", model,
                version, revision, release);
  return text;
}

}  // namespace norvane::sim
