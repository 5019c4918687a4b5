// The terminal front-end: shows the wizard's window tree in the terminal and
// feeds the terminal's input back into the user-interface thread.
//
// On the user-interface thread (the framework's calls) it reads the tree into
// a snapshot whenever something was painted and the screen is ready for a
// frame; the presenter draws it on its own thread. The first frame waits
// until the sheet's first page has been painted, so that the page appears
// whole at once. The terminal's reader
// thread hands it keys, clicks and stop requests, which the presenter routes
// against what is on screen and posts into the user-interface thread.
//
// It also watches the sheet's lock on closing and navigation: while the lock
// is set, the terminal session refuses an interrupt (a note outside the
// dialog says so for a few seconds, on that page only, naming the check or
// the version-up) and holds a termination or a hang-up, a
// line outside the dialog shows how long the work has run, and the sleep
// inhibitor keeps the machine from sleeping or shutting down. When the lock
// lifts, a held request is acted on, on the page then shown.
//
// What the pages set reaches the screen also while the user-interface thread
// pauses (a controller's Sleep) or waits: just before it blocks, the state of
// the window tree is published if anything was invalidated since the last
// frame it gave, as a Windows control shows its new state when it is set.
// That costs the thread one read of the tree per change, never a wait for
// the terminal, and changes nothing of what it does next.
//
// The other threads reach the user-interface thread by having the sheet
// repainted, as a terminal's expose would: a paint is taken before any timer,
// so it arrives even while a timer keeps the queue busy (the animation of the
// version-up page plays on, hidden, until the sheet closes), when the sheet's
// loop never gets to be idle.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/shell/lock_watch.h"
#include "platform/term/presenter.h"
#include "platform/term/shell_names.h"
#include "platform/term/terminal_control.h"
#include "platform/term/terminal_session.h"
#include "platform/ui/front_end.h"

namespace norvane::platform::term {

class TerminalFrontEnd final : public FrontEnd, public TerminalSession::Sink {
 public:
  // `inhibitor` may be nullptr (no sleep inhibitor). All must outlive this.
  TerminalFrontEnd(Display& display, TerminalControl& terminal, SleepInhibitor* inhibitor);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Stops drawing (before the terminal is given back).
  void StopDrawing() { presenter_.Stop(); }
  Presenter& Screen() { return presenter_; }
  // Lines for standard error once the terminal is given back: that a
  // version-up ran without the sleep inhibitor, and why.
  const std::vector<std::string>& Notes() const { return lock_.Notes(); }
  bool Locked() const { return lock_.Locked(); }

  // ---- FrontEnd (user-interface thread) ----
  void SheetOpened(HWND sheet) override;
  void SheetClosed(HWND sheet) override;
  void PageChanged(HWND sheet, int index) override;
  void WindowPainted(HWND hwnd) override;
  int AskMessageBox(const MessageBoxRequest& box) override;
  bool OnIdle(HWND sheet) override;

  // ---- TerminalSession::Sink (the reader thread) ----
  void OnInput(const InputEvent& event) override;
  void OnStop(StopRequest request) override;
  void OnRefused(StopRequest request) override;
  void OnResize() override;

 private:
  void Refresh();
  void Publish();
  // The user-interface thread is about to block.
  void PresentBeforeBlocking(std::uint32_t pauseMs);
  void CheckLock();
  bool IsActivePage(HWND hwnd) const;
  // Ends the sheet if a close was asked for and the lock does not hold.
  bool CloseIfAsked(HWND sheet);
  // Any thread: the close request, and the way to reach the user-interface
  // thread that works however busy its queue is.
  void RequestClose();
  void Poke();

  TerminalControl& terminal_;
  shell::LockWatch lock_;
  Presenter presenter_;
  WindowTreeReader reader_;
  HWND sheet_ = nullptr;
  std::uint64_t publishedGeneration_ = 0;  // PaintGeneration() of the last frame given
  // Whether the sheet's start is over (its first page was painted, it was
  // idle, it blocked or it asked something): frames are given from then on.
  bool settled_ = false;
  std::atomic<HWND> pokeSheet_{nullptr};
  int boxes_ = 0;  // message boxes open (their loop answers a close request)
  // The note for a key refused under the lock now taken; read by the reader.
  std::atomic<const char*> refusedNote_{nullptr};
  std::atomic<bool> closeRequested_{false};
};

}  // namespace norvane::platform::term
