// hv82tl-sim's JSON report.
#include <gtest/gtest.h>

#include "sim/model/sha256.h"
#include "sim/report_json.h"
#include "wire_builders.h"

namespace norvane::sim::test {
namespace {

// The second image has the same length as its reference and differs only in its last byte, 5
// against 6, so comparing lengths alone would wrongly report a match.
TEST(ReportJsonTest, ComparesEachImageWithThePackageByteForByte) {
  HandsetReport report;
  report.outcome = Outcome::kFinalized;
  report.images.push_back(ReceivedImage{"ARM1", 0x1000, {1, 2, 3}, 1, true});
  report.images.push_back(ReceivedImage{"SHNF", 0x2000, {4, 5}, 1, true});
  report.blocks = 2;
  report.naks = 7;
  report.commands = {"AT**************\r\n", "sum\r\n"};
  report.phases = {"power-up in rewrite mode", "say \"hi\""};
  PackageReference package;
  package.images = {ReferenceImage{{}, {1, 2, 3}}, ReferenceImage{{}, {4, 6}}};
  const std::string json = ReportJson(report, ReportSetting{&package, "finalized", "v"});
  EXPECT_TRUE(Has(json, "\"outcome\": \"finalized\"")) << json;
  const std::uint8_t first[] = {1, 2, 3};
  // Length, hash and verdict are searched for as one string, which ties the true to the three-byte
  // image and also fixes the order and spacing of the keys.
  EXPECT_TRUE(Has(json, "\"length\": 3, \"sha256\": \"" + Sha256Hex(first, 3) +
                            "\", \"matches_package\": true"))
      << json;
  EXPECT_TRUE(Has(json, "\"length\": 2, \"sha256\": \"")) << json;
  EXPECT_TRUE(Has(json, "\"matches_package\": false")) << json;
  EXPECT_TRUE(Has(json, "\"blocks\": 2,"));
  EXPECT_TRUE(Has(json, "\"naks\": 7,"));
  // The test never sets this count, so the zero is the report's initial value.
  EXPECT_TRUE(Has(json, "\"cans\": 0,"));
  EXPECT_TRUE(Has(json, "\"AT**************\\r\\n\""));
  EXPECT_TRUE(Has(json, "\"say \\\"hi\\\"\""));
  EXPECT_TRUE(Has(json, "\"phases\": ["));
}

// The received byte equals the package's, so only the false in the image's last member can turn
// the verdict.
TEST(ReportJsonTest, AnIncompleteImageNeverMatches) {
  HandsetReport report;
  report.images.push_back(ReceivedImage{"ARM1", 0, {1}, 1, false});
  PackageReference package;
  package.images = {ReferenceImage{{}, {1}}};
  EXPECT_TRUE(
      Has(ReportJson(report, ReportSetting{&package, "SIGINT", ""}), "\"matches_package\": false"));
  // With no package there is nothing to compare with, and the verdict is null rather than false.
  EXPECT_TRUE(
      Has(ReportJson(report, ReportSetting{nullptr, "SIGINT", ""}), "\"matches_package\": null"));
}

TEST(ReportJsonTest, EscapesWhatIsNotPrintable) {
  EXPECT_EQ(JsonString(std::string("a\x01\xff\n", 4)), "\"a\\u0001\\u00ff\\n\"");
}

}  // namespace
}  // namespace norvane::sim::test
