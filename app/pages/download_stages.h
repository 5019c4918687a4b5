// The stages of a version-up as the version-up page follows them from the
// phase messages, and the band of the page's one progress bar that each stage
// owns: the transfers report 0 to 100 per transfer, the page maps that into
// the band of the stage it is in.
#pragma once

#include <cstdint>

namespace norvane::app {

inline constexpr std::int32_t STAGE_IDLE = 0;
inline constexpr std::int32_t STAGE_FIRST_DOWNLOAD = 3;
inline constexpr std::int32_t STAGE_PRELOADER = 4;
inline constexpr std::int32_t STAGE_FFS = 5;
inline constexpr std::int32_t STAGE_SECOND_DOWNLOAD = 6;
inline constexpr std::int32_t STAGE_INITIALISE = 7;
inline constexpr std::int32_t STAGE_DONE = 8;

struct StageBand {
  int base;
  int span;
};

// Any value that is not a stage maps like STAGE_IDLE.
StageBand BandOf(std::int32_t stage);

// The bar's position for `percent` (above 100 counts as 100) in `stage`'s band.
int BarPosition(std::int32_t stage, unsigned percent);

// What a phase message does to the stage.
struct StageTransition {
  std::int32_t next;
  bool resetCreep = false;       // the second transfer starts
  bool startCreepTimer = false;  // the handset's initialisation starts
  bool stopCreepTimer = false;   // ... and has ended
};

// Combinations without a transition keep the stage.
StageTransition StageAfter(std::int32_t stage, int phase);

// The creep during the handset's initialisation: 10 more a tick, 99 at most.
std::int32_t NextCreep(std::int32_t creep);

}  // namespace norvane::app
