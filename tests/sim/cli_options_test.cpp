// hv82tl-sim's command line: every fault has its option, and mistakes are
// refused with a message that names them.
#include <gtest/gtest.h>

#include "sim/program/cli_options.h"

namespace norvane::sim::test {
namespace {

// Takes the list by value so that a test can write its arguments in braces. An empty result means
// the command line was refused, with the reason in error.
std::optional<ProgramOptions> Parse(std::vector<std::string> args, std::string* error) {
  return ParseProgramOptions(args, error);
}

// The faults go in on one command line, so an option that overwrote the field of another would
// show. The line also mixes the three ways to write an option: name and value apart, joined by an
// equals sign, and as name=value behind --fault.
TEST(CliOptionsTest, EachFaultOptionSetsItsFault) {
  std::string error;
  auto options = Parse({"--silent-from",
                        "block:2.40",
                        "--can-at",
                        "17",
                        "--naks",
                        "5:500",
                        "--naks=6:500",
                        "--garbage",
                        "--data-port-delay",
                        "12",
                        "--unopenable",
                        "modem",
                        "--no-sh-sum",
                        "--wrong-sum",
                        "b",
                        "--shipment-failures",
                        "2",
                        "--fault",
                        "hangup-at=2.9",
                        "--drop-bytes",
                        "4096",
                        "--registry-keys",
                        "short"},
                       &error);
  ASSERT_TRUE(options) << error;
  const Faults& f = options->handset.faults;
  EXPECT_EQ(f.silence, SilencePoint::kBlock);
  EXPECT_EQ(f.silenceBlock, (BlockRef{2, 40}));
  // A block number without a dot gets 1 as its first part: 17 becomes {1, 17}, while block:2.40
  // gave {2, 40} above.
  EXPECT_EQ(f.canAt, (BlockRef{1, 17}));
  // A repeated --naks adds to the list in the order given and does not replace the earlier one.
  EXPECT_EQ(f.naks, (std::vector<NakFault>{{{1, 5}, 500}, {{1, 6}, 500}}));
  EXPECT_TRUE(f.garbage);
  // This option counts in seconds and is kept in milliseconds: 12 becomes 12000. The delays in the
  // test of the program options, such as --shipment-delay, are given in milliseconds.
  EXPECT_EQ(f.dataPortDelayMs, 12000u);
  EXPECT_EQ(f.unopenable, PortKind::kModem);
  EXPECT_TRUE(f.missingShSum);
  EXPECT_TRUE(f.wrongSumB);
  // The value b must touch sum B alone.
  EXPECT_FALSE(f.wrongSumA);
  EXPECT_EQ(f.shipmentFailures, 2);
  // Came in as --fault hangup-at=2.9, so the general form has to split name from value and read
  // the value as a block.
  EXPECT_EQ(f.hangupAt, (BlockRef{2, 9}));
  EXPECT_EQ(f.dropEvery, 4096u);
  EXPECT_EQ(f.keys, RegistryKeys::kShort);
}

TEST(CliOptionsTest, TheLastBlockOfAnImageIsRefusedOnce) {
  std::string error;
  auto options = Parse({"--nak-last-block", "2"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->handset.faults.nakLastBlock, 2);
  // 0 is the field's value when the option is absent, which is why the loop below expects an
  // explicit 0 to be refused.
  EXPECT_EQ(Parse({}, &error)->handset.faults.nakLastBlock, 0);
  for (const char* bad : {"0", "3", "last"}) {
    EXPECT_FALSE(Parse({"--nak-last-block", bad}, &error)) << bad;
    EXPECT_NE(error.find("malformed value"), std::string::npos) << error;
  }
  EXPECT_NE(UsageText().find("--nak-last-block I"), std::string::npos);
}

// The first half parses an empty command line for the defaults, the second changes the options and
// looks for each change in its field.
TEST(CliOptionsTest, ProgramOptionsAndTheirDefaults) {
  std::string error;
  auto defaults = Parse({}, &error);
  ASSERT_TRUE(defaults) << error;
  EXPECT_TRUE(defaults->exitAfterFinalize);
  // Two fields stand in for the whole preset: without --timing the handset keeps the realistic
  // pace.
  EXPECT_EQ(defaults->handset.timing.blockLatencyMs, Timing::Realistic().blockLatencyMs);
  EXPECT_EQ(defaults->handset.timing.sumDelayMs, Timing::Realistic().sumDelayMs);
  // The refusal test below leans on these two defaults: --data-port 6 alone already collides with
  // the modem port.
  EXPECT_EQ(defaults->handset.dataPort, 5);
  EXPECT_EQ(defaults->handset.modemPort, 6);

  auto options = Parse({"--package",
                        "p.bin",
                        "--report=r.json",
                        "--ready-file",
                        "ready",
                        "--no-exit-after-finalize",
                        "--timing",
                        "fast",
                        "--block-latency",
                        "3",
                        "--data-port",
                        "11",
                        "--modem-port",
                        "12",
                        "--handset-version",
                        "newer",
                        "--sum-delay",
                        "0",
                        "--shipment-delay=29000",
                        "--finalize-delay",
                        "7"},
                       &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->package, "p.bin");
  EXPECT_EQ(options->report, "r.json");
  EXPECT_EQ(options->readyFile, "ready");
  EXPECT_FALSE(options->exitAfterFinalize);
  // --timing fast comes first on this line and --block-latency 3 after it. The single option
  // replaces its own field, and the next check shows that the rest of the preset stays.
  EXPECT_EQ(options->handset.timing.blockLatencyMs, 3u);
  EXPECT_EQ(options->handset.timing.progressIntervalMs, Timing::Fast().progressIntervalMs);
  EXPECT_EQ(options->handset.dataPort, 11);
  EXPECT_EQ(options->relation, VersionRelation::kNewer);
  // An explicit 0 is a valid delay and must not be taken for a missing value.
  EXPECT_EQ(options->handset.timing.sumDelayMs, 0u);
  // 29000 is accepted here, while the refusal test below shows --finalize-delay turning down 30000
  // with 29000 as its limit.
  EXPECT_EQ(options->handset.timing.shipmentDelayMs, 29000u);
  EXPECT_EQ(options->handset.timing.finalizeDelayMs, 7u);
}

TEST(CliOptionsTest, RefusesMistakesNamingThem) {
  // The message is a fragment to be found in the error, so the words around it may change. Most
  // rows are wrong in form, such as --naks 5 without the part after the colon; the rows for
  // --data-port and --other-model hold well-formed options that clash.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--fault", "lightning"}, "unknown fault name 'lightning'"},
      {{"--thunder"}, "unknown option '--thunder'"},
      {{"--can-at"}, "needs a value"},
      {{"--can-at", "0"}, "malformed value"},
      {{"--naks", "5"}, "malformed value"},
      {{"--silent-from", "lunch"}, "malformed value"},
      {{"--unopenable", "both"}, "malformed value"},
      {{"--fault", "garbage=yes"}, "takes no value"},
      {{"--data-port", "6"}, "different numbers"},
      {{"--modem-port", "256"}, "not a number up to 255"},
      {{"--timing", "slow"}, "not realistic or fast"},
      {{"--finalize-delay", "30000"}, "not a number up to 29000"},
      {{"--other-model", "--version-text", "x"}, "cannot be combined"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so that the message of an earlier row cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(CliOptionsTest, TheUsageTextListsEveryFault) {
  const std::string usage = UsageText();
  // Names are matched as substrings. --exit-after-finalize needs an entry of its own, since
  // --no-exit-after-finalize has only one dash before exit. The list is kept by hand, so a new
  // option is checked only once it is added here.
  for (const char* name : {"--silent-from", "--can-at",           "--naks",
                           "--garbage",     "--data-port-delay",  "--unopenable",
                           "--no-sh-sum",   "--wrong-sum",        "--shipment-failures",
                           "--hangup-at",   "--drop-bytes",       "--registry-keys",
                           "--other-model", "--handset-version ", "--package",
                           "--report",      "--ready-file",       "--exit-after-finalize",
                           "--sum-delay",   "--shipment-delay",   "--finalize-delay"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace norvane::sim::test
