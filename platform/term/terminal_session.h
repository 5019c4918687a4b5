// The program's terminal from start to end: the screen, the bytes that the
// user types (decoded on a reader thread of its own), the signals, and what
// becomes of the requests to stop while the version-up holds the lock.
//
// Everything typed before the wizard appears counts as the keys held at start
// (StartupKeys) and is not input. A hang-up (the terminal's reads failing, or
// SIGHUP with the terminal gone) stops all drawing at once; SIGHUP while the
// terminal is still there leaves it to be restored at the end. As a stop
// request either waits for the lock like the others.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/term/curses_screen.h"
#include "platform/term/input_parser.h"
#include "platform/term/shell_names.h"
#include "platform/term/startup_keys.h"
#include "platform/term/terminal_control.h"

namespace norvane::platform::term {

class TerminalSession final : public TerminalControl {
 public:
  // Called on the reader thread, except OnStop for a request that was held,
  // which comes from the thread that lifted the lock.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void OnInput(const InputEvent& event) = 0;
    virtual void OnStop(StopRequest request) = 0;
    // A request to stop, or Escape, Alt+F4 or Ctrl+Z, came while the lock is
    // set: it was refused and is forgotten (or, for a termination or
    // hang-up, held); a refused key never reaches OnInput.
    virtual void OnRefused(StopRequest) {}
    virtual void OnResize() = 0;
  };

  // Takes over the terminal on `fd` and reads what was typed before the call.
  // nullptr and the reason when there is no terminal to use.
  static std::unique_ptr<TerminalSession> Open(int fd, std::string* why);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Starts delivering input. `sink` must outlive the session.
  void Start(Sink* sink);

  CursesScreen& Screen() { return *screen_; }
  StartupKeys& Startup() { return startup_; }
  // The wizard has appeared: from now on what is typed is input.
  void EndStartup() override;

  // The wizard's lock on closing and navigation is set or lifted.
  void SetLocked(bool locked) override;
  bool HungUp() const { return hungUp_; }

 private:
  TerminalSession() = default;
  void ReadLoop();
  void Drain(int waitMs);
  void Deliver(const InputEvent& event);
  // `terminalGone`: the terminal hung up, so nothing is drawn on it any more.
  void Request(StopRequest request, bool terminalGone = false);
  bool TerminalGone() const;
  bool Locked();

  int fd_ = -1;
  std::unique_ptr<SignalPipe> signals_;
  std::unique_ptr<CursesScreen> screen_;
  InputParser parser_;
  StartupKeys startup_;
  std::atomic<bool> starting_{true};
  std::mutex policyMutex_;
  InterruptPolicy policy_;
  std::atomic<Sink*> sink_{nullptr};
  std::atomic<bool> hungUp_{false};
  std::atomic<bool> stopping_{false};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread reader_;
};

}  // namespace norvane::platform::term
