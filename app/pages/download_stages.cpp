/*
 * Holds the arithmetic and the state machine behind the progress bar, without any window or stored
 * state: the caller keeps the stage and the creep and passes them in. The bands join without gaps
 * (0, 6, 8, 53, 98, 100), so the bar does not fall back when one full stage gives way to the next.
 */
#include "app/pages/download_stages.h"

#include <algorithm>

#include "common/messages.h"

namespace norvane::app {
using common::PHASE_DOWNLOAD;
using common::PHASE_FFS;
using common::PHASE_INITIALISE;
using common::PHASE_INITIALISE_END;
using common::PHASE_PRELOADER;

StageBand BandOf(std::int32_t stage) {
  switch (stage) {
    case STAGE_FIRST_DOWNLOAD:
      return {0, 6};
    case STAGE_PRELOADER:
      return {6, 2};
    case STAGE_FFS:
      return {8, 45};
    case STAGE_SECOND_DOWNLOAD:
      return {53, 45};
    case STAGE_INITIALISE:
      return {98, 2};
    case STAGE_DONE:
      return {100, 0};
    default:
      return {0, 0};
  }
}

int BarPosition(std::int32_t stage, unsigned percent) {
  const StageBand band = BandOf(stage);
  const int p = static_cast<int>(std::min(percent, 100u));
  // Whole-number division rounds down: STAGE_FFS at 50 percent gives 8 + 50 * 45 / 100 = 8 + 22 =
  // 30.
  return band.base + p * band.span / 100;
}

StageTransition StageAfter(std::int32_t stage, int phase) {
  switch (stage) {
    case STAGE_IDLE:
      if (phase == PHASE_DOWNLOAD) return {STAGE_FIRST_DOWNLOAD};
      break;
    case STAGE_FIRST_DOWNLOAD:
      if (phase == PHASE_PRELOADER) return {STAGE_PRELOADER};
      break;
    case STAGE_PRELOADER:
      if (phase == PHASE_FFS) return {STAGE_FFS};
      break;
    case STAGE_FFS:
      // The same phase starts the first transfer from STAGE_IDLE; only the current stage tells the
      // two apart.
      if (phase == PHASE_DOWNLOAD) return {STAGE_SECOND_DOWNLOAD, true};
      if (phase == PHASE_INITIALISE) return {STAGE_INITIALISE, false, true};
      break;
    case STAGE_SECOND_DOWNLOAD:
      if (phase == PHASE_INITIALISE) return {STAGE_INITIALISE, false, true};
      break;
    case STAGE_INITIALISE:
      if (phase == PHASE_INITIALISE_END) return {STAGE_DONE, false, false, true};
      break;
    default:
      break;
  }
  return {stage};
}

std::int32_t NextCreep(std::int32_t creep) {
  // Runs 0, 10, ... 90, 99. In the band of STAGE_INITIALISE the bar shows 98 below a creep of 50
  // and 99 from there on; 100 is left to STAGE_DONE.
  return std::min(creep + 10, 99);
}

}  // namespace norvane::app
