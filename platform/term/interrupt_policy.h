// What becomes of the requests to stop the program (Ctrl+C, Ctrl+\, SIGINT,
// SIGQUIT, SIGTERM, closing the terminal) while the wizard's lock on closing
// and navigation is set: nothing, until the lock lifts. A version-up that
// stopped half-way would leave the handset unable to start, so the request is
// held and acted on when the version-up has ended, on the page it ended on.
#pragma once

#include <cstdint>

namespace norvane::platform::term {

enum class StopRequest : std::uint8_t {
  kNone,
  kInterrupt,  // Ctrl+C, Ctrl+\, SIGINT, SIGQUIT: as the Cancel button
  kTerminate,  // SIGTERM: end the wizard without asking
  kHangup,     // the terminal is gone (SIGHUP, or its reads fail): end without asking
};

// The stronger of two requests: a hang-up outranks a termination, which
// outranks an interrupt.
StopRequest Stronger(StopRequest a, StopRequest b);

class InterruptPolicy {
 public:
  // A request arrives. Returns the request to act on now, or kNone when it
  // is held (the lock is set).
  StopRequest OnRequest(StopRequest request);

  // The lock is set (true) or lifted (false). Lifting returns the strongest
  // request held meanwhile, which is to be acted on now; kNone otherwise.
  StopRequest SetLocked(bool locked);

  bool Locked() const { return locked_; }
  StopRequest Held() const { return held_; }

 private:
  bool locked_ = false;
  StopRequest held_ = StopRequest::kNone;
};

}  // namespace norvane::platform::term
