// Faults over real ptys: the wizard, run as the user makes it through the
// headless front-end, against hv82tl-sim as a process of its own on a pty per
// port, with the real clock sped up on both sides. The rows of the line's
// faults run the handset at its realistic pace (sped up alike), the path a
// user's handset takes; the others at its fast pace. Each row names the
// handset's fault, the closing page and the result code; every run must
// release the link (no descriptor left on a pty), leave no thread, keep the
// codes out of the trace log and the prefix private, and, when it succeeded,
// the handset's report must say that both images arrived byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/failure_reason.h"
#include "link/comm_log.h"
#include "platform/clock/real_clock.h"
#include "protocol/ver_up_controller.h"
#include "res/program_resources.h"
#include "tests/reliability/journey.h"
#include "tests/reliability/private_modes.h"
#include "tests/reliability/process_resources.h"
#include "tests/reliability/sim_process.h"
#include "tests/reliability/trace_log_check.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_prefix.h"

namespace {

using namespace norvane;
using namespace norvane::reliability;
using common::ResultCode;

// Fast enough for the suite; slow enough that the host's shortest wait (the
// 30 s response time, 600 ms here) stays far above a loaded machine's delays.
constexpr double kTimeScale = 50;
// A realistic handset takes about twenty minutes for a version-up: its rows
// run faster, the response time still 300 ms.
constexpr double kRealisticTimeScale = 100;

constexpr char kRealistic[] = "realistic";
constexpr char kFast[] = "fast";

struct PtyCase {
  const char* name;
  const char* timing;               // the handset's pace
  std::vector<std::string> faults;  // hv82tl-sim's options
  Page page;
  ResultCode code;
  const char* reported = nullptr;  // a phase the handset's report must name
  friend std::ostream& operator<<(std::ostream& os, const PtyCase& c) { return os << c.name; }
};

class PtyFaults : public ::testing::TestWithParam<PtyCase> {};

std::vector<std::string> PtyDescriptors(const ProcessResources& r) {
  std::vector<std::string> ptys;
  for (const std::string& d : r.descriptors) {
    if (d.find("/dev/pts/") != std::string::npos || d.find("/dev/ptmx") != std::string::npos) {
      ptys.push_back(d);
    }
  }
  return ptys;
}

// Nothing may rely on the user's umask to keep the prefix private: the runs
// (and hv82tl-sim, which inherits it) make their files under umask 0.
class OpenUmask {
 public:
  OpenUmask() : previous_(umask(0)) {}
  ~OpenUmask() { umask(previous_); }

 private:
  mode_t previous_;
};

TEST_P(PtyFaults, EndsWithItsCodeAndLetsGoOfThePorts) {
  const PtyCase& c = GetParam();
  OpenUmask openUmask;
  testsupport::TempPrefix prefix;
  const double scale = c.timing == kRealistic ? kRealisticTimeScale : kTimeScale;
  platform::ScopedClock clock(std::make_shared<platform::RealClock>(scale));
  platform::ScopedResourceModule resources(&res::ProgramResources());
  testsupport::ResetLinkState();

  std::vector<std::string> args = {"--package", NORVANE_PACKAGE_FILE};
  args.insert(args.end(), c.faults.begin(), c.faults.end());
  SimProcess sim(HV82TL_SIM_PATH, prefix.root(), scale, c.timing, args);
  ASSERT_TRUE(sim.ready()) << "hv82tl-sim never announced its ports";

  const ProcessResources before = ProcessResources::Now();
  const JourneyEnd end = RunJourney();
  protocol::VerUpController::Instance().ReleaseLink();
  testsupport::ResetLinkState();  // the log stays open to the end of a process
  const ProcessResources after = ProcessResources::Now();
  const std::string report = sim.Stop();

  EXPECT_TRUE(end.failures.empty()) << end.failures.front();
  EXPECT_EQ(end.page, c.page) << PageName(end.page);
  EXPECT_EQ(end.code, c.code) << std::hex << "0x" << end.code;
  if (end.page == Page::kFailure) {
    const auto reason = common::FailureReasonTexts(end.code).reason;
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(end.reason, *reason);
  }
  EXPECT_TRUE(PtyDescriptors(after).empty()) << PtyDescriptors(after).front();
  for (const std::string& leak : ProcessResources::Leaks(before, after)) ADD_FAILURE() << leak;
  for (const std::string& v : CheckTraceLog(prefix.TraceLog())) ADD_FAILURE() << v;
  for (const std::string& v : CheckPrivateModes(prefix.root())) ADD_FAILURE() << v;
  if (end.page == Page::kSuccess) {
    EXPECT_EQ(ImageField(report, "matches_package"), (std::vector<std::string>{"true", "true"}))
        << report;
    EXPECT_EQ(ImageField(report, "complete"), (std::vector<std::string>{"true", "true"})) << report;
  }
  if (c.reported != nullptr) {
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PtyFaults,
    ::testing::Values(
        PtyCase{"happy_path", kFast, {}, Page::kSuccess, common::RESULT_OK},
        // Within the reset header's three searches of ten seconds.
        PtyCase{"data_port_late",
                kFast,
                {"--data-port-delay", "15"},
                Page::kSuccess,
                common::RESULT_OK},
        // Sixty opens three seconds apart, then no link: the check cannot
        // bring the handset into its loader.
        PtyCase{"data_port_unopenable",
                kFast,
                {"--unopenable", "data"},
                Page::kFailure,
                common::RESULT_REMOTE_LOCK},
        PtyCase{"unplugged_in_first_transfer",
                kRealistic,
                {"--hangup-at", "1.200"},
                Page::kFailure,
                common::RESULT_TIMEOUT},
        PtyCase{
            "garbage_before_answers", kRealistic, {"--garbage"}, Page::kSuccess, common::RESULT_OK},
        PtyCase{"nak_storm",
                kRealistic,
                {"--naks", "1.40:501"},
                Page::kFailure,
                common::RESULT_TOO_MANY_NAKS},
        PtyCase{"nak_storm_ridden_out",
                kRealistic,
                {"--naks", "2.7:500"},
                Page::kSuccess,
                common::RESULT_OK},
        // The answer to the last block is read in the pause before the
        // end byte: the block goes again and the image arrives whole.
        PtyCase{"last_block_refused_once",
                kRealistic,
                {"--nak-last-block", "1"},
                Page::kSuccess,
                common::RESULT_OK,
                "refused the last block of image 1 once"},
        PtyCase{"cancelled_in_first_transfer",
                kRealistic,
                {"--can-at", "1.30"},
                Page::kFailure,
                common::RESULT_CANCELLED},
        PtyCase{"silent_during_ffs",
                kRealistic,
                {"--silent-from", "ffs"},
                Page::kFailure,
                common::RESULT_TIMEOUT}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
