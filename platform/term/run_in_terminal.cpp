#include "platform/term/run_in_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/term/exit_status.h"
#include "platform/term/sleep_inhibitor.h"
#include "platform/term/terminal_front_end.h"
#include "platform/term/terminal_session.h"
#include "platform/ui/app.h"
#include "platform/win/win.h"

namespace norvane::platform::term {

int RunInTerminal(const std::function<int()>& wizard) {
  const std::string program = ProgramBaseName();
  std::string why;
  std::unique_ptr<TerminalSession> session = TerminalSession::Open(STDIN_FILENO, &why);
  if (session == nullptr) {
    std::fprintf(stderr, "%s: %s: the version-up wizard needs a terminal to run in.\n",
                 program.c_str(), why.c_str());
    return ExitStatusOf(WizardOutcome::kCouldNotStart);
  }
  SleepInhibitor inhibitor;
  int status = 0;
  std::vector<std::string> notes;
  bool hungUp = false;
  {
    TerminalFrontEnd frontEnd(session->Screen(), *session, &inhibitor);
    ScopedFrontEnd installed(&frontEnd);
    StartupKeys& startup = session->Startup();
    SetKeyStateSource([&startup](int key) { return startup.IsHeld(key); });
    session->Start(&frontEnd);
    status = wizard();
    SetKeyStateSource(nullptr);
    frontEnd.StopDrawing();
    notes = frontEnd.Notes();
    hungUp = session->HungUp();
    // Ends the reader (which still talks to the front-end) and gives the
    // terminal back before the front-end goes.
    session.reset();
  }
  // After a hang-up standard error is the closed terminal: nothing to say it to.
  if (!hungUp) {
    for (const std::string& note : notes) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
    }
  }
  return status;
}

}  // namespace norvane::platform::term
