// The cause line of a failed version-up, as the user reads it on standard
// error, and the support log's record of it: each fault of the handset told
// in words, with the image, the block or the command, and what the handset
// did; the result code's name only in brackets after it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "norvane/package_sums.h"
#include "norvane/settings.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/support_log.h"
#include "protocol/ver_up_controller.h"
#include "tests/controller/controller_world.h"

namespace {

using namespace norvane;
using norvane::testing::ControllerWorld;
using norvane::testing::FirstImage;
using norvane::testing::SecondImage;

struct CauseRow {
  const char* name;
  void (*fault)(sim::Faults&);
  std::vector<std::string> says;  // each in the cause line and in the support log
};

void PrintTo(const CauseRow& row, std::ostream* os) {
  *os << row.name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string BlocksOf(const package::DownLoadImage& image) {
  // The header block, then 1024 bytes a block (the built-in images have no
  // stretch of the loader's gap).
  return std::to_string(1 + (image.GetLength() - 128 + 1023) / 1024);
}

class FailureCause : public ControllerWorld, public ::testing::WithParamInterface<CauseRow> {};

TEST_P(FailureCause, NamesWhereAndWhatTheHandsetDidInWords) {
  sim::HandsetOptions options = norvane::testing::TestHandset();
  GetParam().fault(options.faults);
  PlugIn(options);
  platform::ResetSupportLog();
  platform::StartSupportLog();
  std::string version;
  ASSERT_EQ(VersionCheck(&version), common::RESULT_OK);
  platform::ClearFailureCause();
  bool finalizeCalled = false;
  EXPECT_NE(VersionUp(FirstImage(), SecondImage(), &finalizeCalled), common::RESULT_OK);

  const std::string cause = platform::FailureCause();
  const std::string log = ReadFile(platform::SupportLogPath());
  platform::ResetSupportLog();
  for (std::string says : GetParam().says) {
    if (says == "BLOCKS1") says = "of " + BlocksOf(FirstImage()) + " of image 1";
    if (says == "BLOCKS2") says = "of " + BlocksOf(SecondImage()) + " of image 2";
    EXPECT_NE(cause.find(says), std::string::npos) << says << "\n" << cause;
    EXPECT_NE(log.find(says), std::string::npos) << says << "\n" << log;
  }
  // A code's name only ever follows the words, in brackets.
  EXPECT_NE(cause.find(" (RESULT_"), std::string::npos) << cause;
  EXPECT_NE(cause.find(" (RESULT_"), 0u) << cause;
  // The log holds the answers, never the codes.
  EXPECT_EQ(log.find(std::string(settings::kAccessCode, settings::kAccessCodeLength)),
            std::string::npos);
  EXPECT_EQ(
      log.find(std::string(settings::kShipmentCode, settings::kShipmentCodeLength) + "shipment"),
      std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    , FailureCause,
    ::testing::Values(
        CauseRow{"CanAt",
                 [](sim::Faults& f) {
                   f.canAt = {2, 200};
                 },
                 {"the handset's loader stopped the transfer at block 200 ", "BLOCKS2", "(SHNF, ",
                  "it answered CAN (RESULT_CANCELLED)"}},
        CauseRow{"HangupAt",
                 [](sim::Faults& f) {
                   f.hangupAt = {1, 9};
                 },
                 {"COM5 went away during block 9 ", "BLOCKS1",
                  "the handset was unplugged or lost power"}},
        CauseRow{"WrongSumA",
                 [](sim::Faults& f) { f.wrongSumA = true; },
                 {"the handset's sums of what it received differ from the package's: sum A ",
                  std::string("(package ") + settings::kSumA + ")",
                  std::string("sum B ") + settings::kSumB, "(RESULT_SUM_MISMATCH)"}},
        CauseRow{"WrongSumB",
                 [](sim::Faults& f) { f.wrongSumB = true; },
                 {std::string("sum A ") + settings::kSumA,
                  std::string("(package ") + settings::kSumB + ")"}},
        CauseRow{"ShipmentFailsTwice",
                 [](sim::Faults& f) { f.shipmentFailures = 2; },
                 {"the handset did not confirm the shipment command in 2 attempts",
                  "shipment: flash write error", "\"written\" was awaited"}},
        CauseRow{"SilentInThePreloader",
                 [](sim::Faults& f) { f.silence = sim::SilencePoint::kPreloader; },
                 {"image 1 (ARM1, ",
                  "arrived whole, but the handset's loader stopped answering "
                  "in the preloader phase",
                  "(RESULT_TIMEOUT)"}}),
    [](const ::testing::TestParamInfo<CauseRow>& row) { return row.param.name; });

}  // namespace
