// The process-wide switch of the trace log: false at start; the wizard sheet
// sets it once when the user holds Ctrl+Shift+F5 as the wizard opens, and
// nothing clears it.
#pragma once

#include <atomic>

namespace norvane::link {

extern std::atomic<bool> traceLogEnabled;

}  // namespace norvane::link
