/*
 * Builds the command and answer texts that contain a code or a sum from the settings.
 */
#include "protocol/handset_commands.h"

#include "norvane/package_sums.h"
#include "norvane/settings.h"

namespace norvane::protocol {

std::string AccessCommand() {
  return "AT" + std::string(settings::kAccessCode, settings::kAccessCodeLength) + "\r\n";
}

std::string ShipmentCommand() {
  return std::string(settings::kShipmentCode, settings::kShipmentCodeLength) +
         "shipment kelv noclear\r\n";
}

// Contains sum B itself, so an answer with another sum does not match.
std::string SumAnswerEnd() {
  return "0x" + std::string(settings::kSumB) + kPromptAnswer;
}

// The sum must stay last: ReportedSums cuts eight characters off the end to get its search prefix.
std::string SumLineA() {
  return "SH SUM = 0x" + std::string(settings::kSumA);
}

std::string SumLineB() {
  return "SUM: 0x00000000 : 0x00300000 = 0x" + std::string(settings::kSumB);
}

}  // namespace norvane::protocol
