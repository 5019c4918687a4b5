// The state that lives for the whole process and that a program finds fresh
// when it starts: the trace log's switch and the log itself (link/), and the
// version check still to come (app/). Tests that run the program, or a part of
// it, more than once in a process put it back here, and only here.
#pragma once

#include "app/pages/ver_check_proceed_page.h"
#include "link/comm_log.h"
#include "link/trace_log_switch.h"

namespace norvane::testsupport {

// The link's part: the trace log off, its file closed and forgotten.
inline void ResetLinkState() {
  link::traceLogEnabled.store(false);
  link::TheCommLog().Reset();
}

// All of it, as at the start of a program. Only for tests that link the wizard.
inline void ResetProcessState() {
  app::versionCheckPending = true;
  ResetLinkState();
}

}  // namespace norvane::testsupport
