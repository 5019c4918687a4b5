// A share of the seeded fault runs over real ptys, the path a user's handset
// takes: the wizard as the user makes it, against hv82tl-sim as a process of
// its own with the handset's faults of the seed's schedule, on the real clock
// sped up on both sides. The line's own faults need the simulated line of the
// in-process runs and stay there; so does the short package, which only an
// in-process handset's flash can hold. The invariants are the in-process
// runs': success only with both images byte for byte, a failure page that
// gives its code's reason, success whenever the faults are ones a sound
// system rides out, nothing left open, no code in the trace log, a private
// prefix.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/failure_reason.h"
#include "link/comm_log.h"
#include "package/download_file.h"
#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/res/resource.h"
#include "protocol/ver_up_controller.h"
#include "res/program_resources.h"
#include "tests/reliability/fault_schedule.h"
#include "tests/reliability/journey.h"
#include "tests/reliability/private_modes.h"
#include "tests/reliability/process_resources.h"
#include "tests/reliability/sim_process.h"
#include "tests/reliability/trace_log_check.h"
#include "tests/support/temp_prefix.h"

namespace {

using namespace norvane;
using namespace norvane::reliability;

// As in the pty fault table: the handset's fast pace at 50, its realistic
// pace (twenty minutes a version-up) at 100.
constexpr double kFastTimeScale = 50;
constexpr double kRealisticTimeScale = 100;
constexpr int kShards = 3;
constexpr int kSeedsPerShard = 2;

std::string Block(const sim::BlockRef& b) {
  return std::to_string(b.image) + "." + std::to_string(b.block);
}

const char* PointOption(sim::SilencePoint point) {
  switch (point) {
    case sim::SilencePoint::kStart:
      return "start";
    case sim::SilencePoint::kReset:
      return "reset";
    case sim::SilencePoint::kReboot:
      return "reboot";
    case sim::SilencePoint::kVersion:
      return "version";
    case sim::SilencePoint::kPreloader:
      return "preloader";
    case sim::SilencePoint::kFfs:
      return "ffs";
    case sim::SilencePoint::kSum:
      return "sum";
    case sim::SilencePoint::kShipment:
      return "shipment";
    case sim::SilencePoint::kFinalize:
      return "finalize";
    case sim::SilencePoint::kBlock:
    case sim::SilencePoint::kNone:
      break;
  }
  return nullptr;
}

// hv82tl-sim's options for the handset's faults; false when a fault is one
// of the line's.
bool HandsetArguments(const FaultSchedule& schedule, std::vector<std::string>* args) {
  for (const Fault& f : schedule.faults) {
    switch (f.kind) {
      case FaultKind::kNaks:
        args->insert(args->end(), {"--naks", Block(f.block) + ":" + std::to_string(f.count)});
        break;
      case FaultKind::kCan:
        args->insert(args->end(), {"--can-at", Block(f.block)});
        break;
      case FaultKind::kHangup:
        args->insert(args->end(), {"--hangup-at", Block(f.block)});
        break;
      case FaultKind::kSilenceForGood:
        if (f.point == sim::SilencePoint::kBlock) {
          args->insert(args->end(), {"--silent-from", "block:" + Block(f.block)});
        } else {
          args->insert(args->end(), {"--silent-from", PointOption(f.point)});
        }
        break;
      case FaultKind::kLatePort:
        // Whole seconds, rounded up: never earlier than the schedule says.
        args->insert(args->end(), {"--data-port-delay", std::to_string((f.ms + 999) / 1000)});
        break;
      case FaultKind::kUnopenablePort:
        args->insert(args->end(),
                     {"--unopenable", f.port == sim::PortKind::kData ? "data" : "modem"});
        break;
      case FaultKind::kAnswerNoise:
        args->push_back("--garbage");
        break;
      case FaultKind::kLossyLoader:
        args->insert(args->end(), {"--drop-bytes", std::to_string(f.count)});
        break;
      case FaultKind::kLineNoise:
      case FaultKind::kLineDrop:
      case FaultKind::kLineSilence:
        return false;
    }
  }
  return true;
}

// The frames of each of the built-in package's images, its header included.
struct ImageBlocks {
  std::uint32_t blocks[2] = {0, 0};
};

const ImageBlocks& BuiltInBlocks() {
  static const ImageBlocks blocks = [] {
    platform::ScopedClock clock(std::make_shared<platform::VirtualClock>());
    platform::ScopedResourceModule resources(&res::ProgramResources());
    package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID);
    const auto a = file.CreateFirstImage();
    const auto b = file.CreateSecondImage();
    ImageBlocks out;
    out.blocks[0] = 1 + (a->GetLength() - 128) / 1024;
    out.blocks[1] = 1 + (b->GetLength() - 128) / 1024;
    return out;
  }();
  return blocks;
}

// The seeds of shard `shard`: the first ones, in order, whose schedule holds
// only the handset's faults and the built-in package.
std::vector<FaultSchedule> ShardSchedules(int shard) {
  std::vector<FaultSchedule> picked;
  std::vector<std::string> unused;
  for (std::uint64_t seed = 0; picked.size() < std::size_t{kShards * kSeedsPerShard}; ++seed) {
    FaultSchedule s = ScheduleForSeed(seed);
    unused.clear();
    // The seed's handset faults, with the built-in package in place of the
    // short one where the schedule asked for that.
    if (HandsetArguments(s, &unused)) picked.push_back(s);
  }
  return std::vector<FaultSchedule>(picked.begin() + shard * kSeedsPerShard,
                                    picked.begin() + (shard + 1) * kSeedsPerShard);
}

class PtySeededRuns : public ::testing::TestWithParam<int> {};

TEST_P(PtySeededRuns, KeepEveryInvariant) {
  for (const FaultSchedule& schedule : ShardSchedules(GetParam())) {
    SCOPED_TRACE(schedule.Describe());
    std::vector<std::string> args = {"--package", NORVANE_PACKAGE_FILE};
    ASSERT_TRUE(HandsetArguments(schedule, &args));
    const double scale = schedule.realisticTiming ? kRealisticTimeScale : kFastTimeScale;
    testsupport::TempPrefix prefix;
    platform::ScopedClock clock(std::make_shared<platform::RealClock>(scale));
    platform::ScopedResourceModule resources(&res::ProgramResources());
    link::TheCommLog().Reset();
    SimProcess sim(HV82TL_SIM_PATH, prefix.root(), scale,
                   schedule.realisticTiming ? "realistic" : "fast", args);
    ASSERT_TRUE(sim.ready()) << "hv82tl-sim never announced its ports";

    const ProcessResources before = ProcessResources::Now();
    const JourneyEnd end = RunJourney();
    protocol::VerUpController::Instance().ReleaseLink();
    link::TheCommLog().Reset();
    const ProcessResources after = ProcessResources::Now();
    const std::string report = sim.Stop();

    for (const std::string& f : end.failures) ADD_FAILURE() << "the user's script: " << f;
    EXPECT_NE(end.page, Page::kNone);
    if (end.page == Page::kSuccess) {
      EXPECT_EQ(end.code, common::RESULT_OK);
      EXPECT_EQ(ImageField(report, "matches_package"), (std::vector<std::string>{"true", "true"}))
          << report;
    }
    if (end.page == Page::kFailure) {
      const auto reason = common::FailureReasonTexts(end.code).reason;
      ASSERT_TRUE(reason.has_value()) << std::hex << "0x" << end.code;
      EXPECT_EQ(end.reason, *reason);
    }
    EXPECT_NE(end.page, Page::kNoUpdate) << "the handset's older version was taken for newer";
    if (schedule.Recoverable(BuiltInBlocks().blocks)) {
      EXPECT_EQ(end.page, Page::kSuccess)
          << "faults that a sound system rides out, and " << std::hex << "0x" << end.code;
    }
    for (const std::string& leak : ProcessResources::Leaks(before, after)) ADD_FAILURE() << leak;
    for (const std::string& v : CheckTraceLog(prefix.TraceLog())) ADD_FAILURE() << v;
    for (const std::string& v : CheckPrivateModes(prefix.root())) ADD_FAILURE() << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, PtySeededRuns, ::testing::Range(0, kShards));

}  // namespace
