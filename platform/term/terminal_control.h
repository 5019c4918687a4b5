// What the front-end asks of the terminal session (an interface of its own,
// so that the front-end runs in tests without a terminal).
#pragma once

namespace norvane::platform::term {

class TerminalControl {
 public:
  virtual ~TerminalControl() = default;
  // The wizard has appeared: what is typed from now on is input.
  virtual void EndStartup() = 0;
  // The wizard's lock on closing and navigation is set or lifted; lifting
  // may hand over a request that was held meanwhile (Sink::OnStop).
  virtual void SetLocked(bool locked) = 0;
};

}  // namespace norvane::platform::term
