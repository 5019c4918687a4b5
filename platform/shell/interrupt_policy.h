// What becomes of the requests to stop the program (Ctrl+C, Ctrl+\, SIGINT,
// SIGQUIT, SIGTERM, closing the terminal) while the wizard's lock on closing
// and navigation is set. A version-up that stopped half-way would leave the
// handset unable to start, so nothing stops it:
// - an interrupt is the user's Cancel, and the page refuses it as it refuses
//   Escape: it is forgotten, never replayed on a later page (where it would
//   close the page that tells the outcome before the user has read it);
// - a termination or a hang-up (shutdown, a closed terminal) is held and
//   acted on when the lock lifts, on the page the work ended on.
#pragma once

#include <cstdint>

namespace norvane::platform::shell {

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
  // A request arrives. Returns the request to act on now, or kNone when the
  // lock is set (the request is then refused or held, as above).
  StopRequest OnRequest(StopRequest request);

  // The lock is set (true) or lifted (false). Lifting returns the stronger
  // of the requests held meanwhile, which is to be acted on now; kNone
  // otherwise.
  StopRequest SetLocked(bool locked);

  bool Locked() const { return locked_; }
  StopRequest Held() const { return held_; }

 private:
  bool locked_ = false;
  StopRequest held_ = StopRequest::kNone;
};

}  // namespace norvane::platform::shell
