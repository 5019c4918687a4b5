// One seeded run: the whole version check and version-up against the
// simulated handset behind a faulty line, on the virtual clock, with the
// trace log on, and the invariants that every run must keep:
//  - it ends within a bound of virtual time;
//  - it reports success only if both images arrived byte for byte and the
//    handset's sums matched the package's;
//  - a failure reaches the failure page, which gives the reason of its code;
//  - every block repeated after a NAK was identical to its first send;
//  - the trace log holds no code;
//  - the machine prefix and everything in it are the user's alone;
//  - no file descriptor or thread is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result_code.h"
#include "sim/model/report.h"
#include "tests/reliability/fault_schedule.h"
#include "tests/reliability/journey.h"

namespace norvane::reliability {

struct RunOutcome {
  FaultSchedule schedule;
  JourneyEnd end;
  std::uint64_t virtualMs = 0;
  sim::Outcome handset = sim::Outcome::kNoVersionUp;
  std::uint32_t repeats = 0;        // blocks repeated after a NAK, each checked
  std::string handsetSummary;       // what the handset saw, in a line
  std::vector<std::string> phases;  // what the handset went through, all of it
  std::vector<std::string> violations;

  bool ok() const { return violations.empty(); }
  // The schedule, the outcome and every violation, in a few lines.
  std::string Describe() const;
};

// The bound of one run in virtual time: long enough for the slowest handset
// with every fault a schedule can hold, short of anything that hangs.
inline constexpr std::uint64_t kRunBoundMs = 75 * 60 * 1000;

RunOutcome RunSeed(std::uint64_t seed);

}  // namespace norvane::reliability
