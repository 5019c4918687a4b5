/*
 * Defines the one process-wide flag that the header declares.
 */
#include "link/trace_log_switch.h"

namespace norvane::link {

std::atomic<bool> traceLogEnabled{false};

}  // namespace norvane::link
