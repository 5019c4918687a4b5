/*
 * Takes over the terminal on standard input and hands the program one FrontEnd that owns the
 * session, the sleep inhibitor and the TerminalFrontEnd working on them. The constructor connects
 * the parts and starts the session; afterwards the overrides pass their calls straight to the
 * inner front-end. Teardown keeps a fixed order, since the parts hold references to each other.
 */
#include "platform/term/open_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/term/shell_names.h"
#include "platform/term/terminal_front_end.h"
#include "platform/term/terminal_session.h"
#include "platform/ui/app.h"
#include "platform/win/win.h"

namespace norvane::platform::term {
namespace {

class TerminalProgramFrontEnd final : public FrontEnd {
 public:
  explicit TerminalProgramFrontEnd(std::unique_ptr<TerminalSession> session)
      : session_(std::move(session)),
        frontEnd_(std::make_unique<TerminalFrontEnd>(session_->Screen(), *session_, &inhibitor_)) {
    StartupKeys& startup = session_->Startup();
    // The lambda keeps a reference into the session, so the destructor has to take this source
    // away before session_ goes.
    SetKeyStateSource([&startup](int key) { return startup.IsHeld(key); });
    session_->Start(frontEnd_.get());
  }

  ~TerminalProgramFrontEnd() override {
    SetKeyStateSource(nullptr);
    frontEnd_->StopDrawing();
    // Taken as a copy, since the front-end that gives them is gone by the time they are printed.
    const std::vector<std::string> notes = frontEnd_->Notes();
    // The reader still talks to the front-end: it ends first, and the
    // terminal is given back before anything is written to it. After a
    // hang-up standard error may well be elsewhere (a log); on the closed
    // terminal itself the write just fails.
    session_.reset();
    frontEnd_.reset();
    const std::string program = ProgramBaseName();
    for (const std::string& note : notes) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
    }
  }

  void SheetOpened(HWND sheet) override { frontEnd_->SheetOpened(sheet); }
  void SheetClosed(HWND sheet) override { frontEnd_->SheetClosed(sheet); }
  void PageChanged(HWND sheet, int index) override { frontEnd_->PageChanged(sheet, index); }
  void WindowPainted(HWND hwnd) override { frontEnd_->WindowPainted(hwnd); }
  int AskMessageBox(const MessageBoxRequest& box) override { return frontEnd_->AskMessageBox(box); }
  bool OnIdle(HWND sheet) override { return frontEnd_->OnIdle(sheet); }
  std::uint64_t IdleDeadline() override { return frontEnd_->IdleDeadline(); }

 private:
  // frontEnd_ is built from references to the other two, so it must stay declared after them:
  // members are initialised in declaration order.
  std::unique_ptr<TerminalSession> session_;
  SleepInhibitor inhibitor_;
  std::unique_ptr<TerminalFrontEnd> frontEnd_;
};

}  // namespace

std::unique_ptr<FrontEnd> OpenTerminalFrontEnd(std::string* why) {
  std::string reason;
  std::unique_ptr<TerminalSession> session = TerminalSession::Open(STDIN_FILENO, &reason);
  if (session == nullptr) {
    if (why != nullptr) *why = reason + ": the version-up wizard needs a terminal to run in";
    return nullptr;
  }
  return std::make_unique<TerminalProgramFrontEnd>(std::move(session));
}

}  // namespace norvane::platform::term
