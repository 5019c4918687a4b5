// The local calendar time as text, for labels a person reads (the support
// log's records and file names). Nothing times itself by it: pauses, tick
// counts and timers go through the clock.
#pragma once

#include <string>

namespace norvane::platform {

// The current local time formatted with strftime's `format`.
std::string CalendarTimeText(const char* format);

}  // namespace norvane::platform
