// The program's own window messages, the phase numbers of WMU_STATUS and the
// window timers. A leaf shared by every layer: the procedures below the pages
// report to them in these terms.
#pragma once

#include <cstdint>

namespace norvane::common {

inline constexpr unsigned WM_USER_BASE = 0x0400;

inline constexpr unsigned WMU_PROGRESS = WM_USER_BASE + 1001;        // 2025
inline constexpr unsigned WMU_ABORT = WM_USER_BASE + 1004;           // 2028
inline constexpr unsigned WMU_START_DOWNLOAD = WM_USER_BASE + 1009;  // 2033
inline constexpr unsigned WMU_CHECK_PROGRESS = WM_USER_BASE + 1011;  // 2035
inline constexpr unsigned WMU_STATUS = WM_USER_BASE + 1024;          // 2048

// Phase numbers carried by WMU_STATUS in wParam.
inline constexpr int PHASE_PORT_SEARCH_END = 2;
inline constexpr int PHASE_PORT_SEARCH = 3;
inline constexpr int PHASE_FILE_ANALYSIS = 5;
inline constexpr int PHASE_DOWNLOAD = 7;
inline constexpr int PHASE_DOWNLOAD_END = 8;
inline constexpr int PHASE_PRELOADER = 10;
inline constexpr int PHASE_PRELOADER_END = 11;
inline constexpr int PHASE_FFS = 12;
inline constexpr int PHASE_FFS_END = 13;
inline constexpr int PHASE_INITIALISE = 14;
inline constexpr int PHASE_INITIALISE_END = 15;

// The status line's text for a phase (Shift_JIS), or "" for a phase without one.
const char* PhaseText(int phase);

// Window timers of the pages.
inline constexpr std::uintptr_t TIMER_PAGE = 1001;
inline constexpr std::uintptr_t TIMER_START_DOWNLOAD = 1010;
inline constexpr std::uintptr_t TIMER_RESPONSE = 1011;

inline constexpr unsigned TIMER_PAGE_CHECK_PERIOD = 500;   // ms, version-check page
inline constexpr unsigned TIMER_PAGE_CREEP_PERIOD = 1000;  // ms, version-up page
inline constexpr unsigned TIMER_START_DOWNLOAD_PERIOD = 100;
inline constexpr unsigned TIMER_RESPONSE_PERIOD = 30000;
inline constexpr unsigned TIMER_RESPONSE_LONG_PERIOD = 60000;  // preloader and FFS

}  // namespace norvane::common
