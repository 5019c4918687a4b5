// The preloader and FFS phases: which progress values reach the page, when a
// phase is over, and the 60-second response period.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "protocol/ffs_write.h"
#include "protocol/pre_loader.h"
#include "tests/protocol/support/link_fixture.h"
#include "tests/protocol/support/wire_bytes.h"

namespace {

using namespace norvane::protocol;
using namespace norvane::common;
using norvane::testing::Bytes;

using namespace norvane::testing::wire;

enum class Phase { kPreLoader, kFFS };

struct PhaseCase {
  const char* name;
  Phase phase;
  Bytes bytes;
  bool oneChunk;  // all at once, else one a second
  std::vector<std::uint32_t> progress;
  ResultCode result;
  friend std::ostream& operator<<(std::ostream& os, const PhaseCase& c) { return os << c.name; }
};

class LoaderPhaseTest : public norvane::testing::LinkFixture,
                        public ::testing::WithParamInterface<PhaseCase> {
 protected:
  ResultCode RunPhase(Phase phase) {
    if (phase == Phase::kPreLoader) {
      PreLoader preLoader(window_.hwnd(), link_);
      return preLoader.Execute();
    }
    FFSWrite ffs(window_.hwnd(), link_);
    return ffs.Execute();
  }
};

TEST_P(LoaderPhaseTest, ProgressSequenceAndResult) {
  const PhaseCase& c = GetParam();
  const std::uint64_t start = Now();
  if (c.oneChunk) {
    peer_.SendAt(start + 1000, c.bytes);
  } else {
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      peer_.SendAt(start + 1000 * (i + 1), {c.bytes[i]});
    }
  }
  EXPECT_EQ(RunPhase(c.phase), c.result);
  EXPECT_EQ(window_.progress(), c.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LoaderPhaseTest,
    ::testing::Values(
        PhaseCase{"preloader", Phase::kPreLoader, {5, 3, 40, 100}, false, {5, 5, 40}, RESULT_OK},
        PhaseCase{"preloader_in_one_chunk",
                  Phase::kPreLoader,
                  {5, 3, 40, 100, 7},
                  true,
                  {5, 5, 40},
                  RESULT_OK},
        PhaseCase{"preloader_above_100", Phase::kPreLoader, {0xFF}, false, {}, RESULT_OK},
        PhaseCase{
            "preloader_stops_short", Phase::kPreLoader, {5, 99}, false, {5, 99}, RESULT_TIMEOUT},
        PhaseCase{"ffs", Phase::kFFS, {5, 3, 40, 100, NAK, NAK}, false, {5, 5, 40, 100}, RESULT_OK},
        PhaseCase{"ffs_in_one_chunk", Phase::kFFS, {5, 100, NAK, NAK}, true, {5, 100}, RESULT_OK},
        PhaseCase{"ffs_progress_21_is_no_nak",
                  Phase::kFFS,
                  {NAK, 100, 'x', NAK, 0, NAK},
                  false,
                  {21, 100},
                  RESULT_OK},
        PhaseCase{"ffs_above_100", Phase::kFFS, {0xFF, NAK, NAK}, false, {}, RESULT_OK},
        PhaseCase{"ffs_one_nak_only", Phase::kFFS, {100, NAK}, false, {100}, RESULT_TIMEOUT}),
    [](const auto& test) { return std::string(test.param.name); });

class LoaderPhaseTimingTest : public LoaderPhaseTest {};

TEST_F(LoaderPhaseTimingTest, PreLoaderWaitsSixtySecondsForEachByte) {
  const std::uint64_t start = Now();
  peer_.SendAt(start + 59000, {10});
  peer_.SendAt(start + 118000, {20});
  EXPECT_EQ(RunPhase(Phase::kPreLoader), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 118000u + 60000u);
  EXPECT_EQ(window_.progress(), (std::vector<std::uint32_t>{10, 20}));
}

TEST_F(LoaderPhaseTimingTest, FFSCountsTheLastSixtySecondsFromTheLastProgressByte) {
  const std::uint64_t start = Now();
  peer_.SendAt(start + 1000, {100});
  peer_.SendAt(start + 50000, {'x'});  // bytes after 100 do not restart the timer
  peer_.SendAt(start + 59000, {NAK});
  EXPECT_EQ(RunPhase(Phase::kFFS), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 1000u + 60000u);
}

TEST_F(LoaderPhaseTimingTest, FFSSilentFromTheStart) {
  const std::uint64_t start = Now();
  EXPECT_EQ(RunPhase(Phase::kFFS), RESULT_TIMEOUT);
  EXPECT_EQ(Now() - start, 60000u);
}

// A loader that went back to asking for block 1 sends NAK every second: the
// progress stands at 21 for ever. Ten minutes after it last rose, bytes no
// longer keep the phase alive, and it ends 60 s after the last one that did.
TEST_F(LoaderPhaseTimingTest, ProgressThatNoLongerRisesEndsThePhase) {
  for (const Phase phase : {Phase::kPreLoader, Phase::kFFS}) {
    const std::uint64_t start = Now();
    for (std::uint64_t t = 1000; t <= 1200000; t += 1000) peer_.SendAt(start + t, {NAK});
    EXPECT_EQ(RunPhase(phase), RESULT_TIMEOUT);
    EXPECT_EQ(Now() - start, 600000u + 60000u);
    clock_->Advance(1200000);  // the rest of the NAKs
  }
}

}  // namespace
