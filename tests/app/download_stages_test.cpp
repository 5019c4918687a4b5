// The version-up page's one progress bar: the band of each stage, the stage
// transitions driven by the phase messages, and the creep of the handset's
// initialisation.
#include "app/pages/download_stages.h"

#include <gtest/gtest.h>

#include "common/messages.h"

namespace norvane::app {
using common::PHASE_DOWNLOAD;
using common::PHASE_FFS;
using common::PHASE_INITIALISE;
using common::PHASE_INITIALISE_END;
using common::PHASE_PORT_SEARCH;
using common::PHASE_PRELOADER;

namespace {

// The stage is a plain integer so that a row can also pass a number that is no stage, such as 2.
struct PositionCase {
  std::int32_t stage;
  unsigned percent;
  int position;
};

class BarPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(BarPositionTest, MapsThePercentageIntoTheStagesBand) {
  const PositionCase& c = GetParam();
  EXPECT_EQ(BarPosition(c.stage, c.percent), c.position);
}

// The rows fit start + width * percent / 100 in whole numbers, with percentages above 100 held at
// 100: FFS at 150 gives 8 + 45 = 53. That is also where the second download starts, so the bar
// does not jump at the change. The 0xFFFFFFFF row needs the limit applied before the
// multiplication, which would otherwise wrap in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Bands, BarPositionTest,
    ::testing::Values(PositionCase{STAGE_IDLE, 80, 0}, PositionCase{STAGE_FIRST_DOWNLOAD, 50, 3},
                      PositionCase{STAGE_FIRST_DOWNLOAD, 100, 6},
                      PositionCase{STAGE_PRELOADER, 99, 7},  // 6 + 198 / 100, remainder dropped
                      PositionCase{STAGE_FFS, 0, 8}, PositionCase{STAGE_FFS, 150, 53},
                      PositionCase{STAGE_SECOND_DOWNLOAD, 0, 53},
                      PositionCase{STAGE_SECOND_DOWNLOAD, 100, 98},
                      PositionCase{STAGE_INITIALISE, 40, 98},
                      PositionCase{STAGE_INITIALISE, 50, 99}, PositionCase{STAGE_DONE, 0, 100},
                      PositionCase{2, 100, 0},  // not a stage: like STAGE_IDLE
                      PositionCase{STAGE_FFS, 0xFFFFFFFFu, 53}));

// The expected flags are given by position and those left out keep their defaults, so reordering
// the fields of StageTransition would silently change what the rows mean.
struct TransitionCase {
  std::int32_t stage;
  int phase;
  StageTransition expected;
};

class StageAfterTest : public ::testing::TestWithParam<TransitionCase> {};

// The next stage depends on the current one as well as on the phase: PHASE_DOWNLOAD leads from
// idle to the first download, but from FFS to the second. Each flag has its own check, so a
// failure shows which one is wrong.
TEST_P(StageAfterTest, FollowsThePhases) {
  const TransitionCase& c = GetParam();
  const StageTransition t = StageAfter(c.stage, c.phase);
  EXPECT_EQ(t.next, c.expected.next);
  EXPECT_EQ(t.resetCreep, c.expected.resetCreep);
  EXPECT_EQ(t.startCreepTimer, c.expected.startCreepTimer);
  EXPECT_EQ(t.stopCreepTimer, c.expected.stopCreepTimer);
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, StageAfterTest,
    ::testing::Values(
        TransitionCase{STAGE_IDLE, PHASE_DOWNLOAD, {STAGE_FIRST_DOWNLOAD}},
        TransitionCase{STAGE_FIRST_DOWNLOAD, PHASE_PRELOADER, {STAGE_PRELOADER}},
        TransitionCase{STAGE_PRELOADER, PHASE_FFS, {STAGE_FFS}},
        TransitionCase{STAGE_FFS, PHASE_DOWNLOAD, {STAGE_SECOND_DOWNLOAD, true}},
        TransitionCase{STAGE_FFS, PHASE_INITIALISE, {STAGE_INITIALISE, false, true}},
        TransitionCase{STAGE_SECOND_DOWNLOAD, PHASE_INITIALISE, {STAGE_INITIALISE, false, true}},
        TransitionCase{STAGE_INITIALISE, PHASE_INITIALISE_END, {STAGE_DONE, false, false, true}},
        // Everything else keeps the stage: a first image without preloader
        // stays in the first band to the end.
        TransitionCase{STAGE_FIRST_DOWNLOAD, PHASE_DOWNLOAD, {STAGE_FIRST_DOWNLOAD}},
        TransitionCase{STAGE_FIRST_DOWNLOAD, PHASE_FFS, {STAGE_FIRST_DOWNLOAD}},
        TransitionCase{STAGE_FIRST_DOWNLOAD, PHASE_INITIALISE, {STAGE_FIRST_DOWNLOAD}},
        TransitionCase{STAGE_IDLE, PHASE_PRELOADER, {STAGE_IDLE}},
        TransitionCase{STAGE_SECOND_DOWNLOAD, PHASE_DOWNLOAD, {STAGE_SECOND_DOWNLOAD}},
        TransitionCase{STAGE_INITIALISE, PHASE_PORT_SEARCH, {STAGE_INITIALISE}},
        TransitionCase{STAGE_DONE, PHASE_DOWNLOAD, {STAGE_DONE}}));

// The creep goes 10, 20 and so on to 90, then 99 on the tenth tick; the last two of the twelve
// ticks show that it stays there.
TEST(CreepTest, ClimbsByTenAndStopsAt99) {
  std::int32_t creep = 0;
  int shown[12];
  for (int& position : shown) {
    creep = NextCreep(creep);
    position = BarPosition(STAGE_INITIALISE, static_cast<unsigned>(creep));
  }
  EXPECT_EQ(creep, 99);
  // Initialisation has only the top two positions of the bar: a creep of 40 gives 98 + 80 / 100 =
  // 98, and 50, on the fifth tick, gives 99. Even at 99 the sum is 98 + 198 / 100 = 99, so 100 is
  // left for STAGE_DONE.
  for (int tick = 0; tick < 4; ++tick) EXPECT_EQ(shown[tick], 98) << "tick " << tick;
  for (int tick = 4; tick < 12; ++tick) EXPECT_EQ(shown[tick], 99) << "tick " << tick;
}

}  // namespace
}  // namespace norvane::app
