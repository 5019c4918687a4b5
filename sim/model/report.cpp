/*
 * Gives each session outcome its fixed hyphenated word.
 */
#include "sim/model/report.h"

namespace norvane::sim {

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNoVersionUp:
      return "no-version-up";
    case Outcome::kTransferIncomplete:
      return "transfer-incomplete";
    case Outcome::kImagesReceived:
      return "images-received";
    case Outcome::kFinalized:
      return "finalized";
    case Outcome::kCancelled:
      return "cancelled";
    case Outcome::kUnplugged:
      return "unplugged";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about an unhandled one.
  return "?";
}

}  // namespace norvane::sim
