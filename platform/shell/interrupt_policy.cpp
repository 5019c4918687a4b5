/*
 * Passes stop requests on while unlocked; under the lock, held_ keeps the strongest until
 * SetLocked hands it out.
 */
#include "platform/shell/interrupt_policy.h"

namespace norvane::platform::shell {

StopRequest Stronger(StopRequest a, StopRequest b) {
  // The enumerators' numeric order is the ranking.
  return static_cast<std::uint8_t>(a) >= static_cast<std::uint8_t>(b) ? a : b;
}

StopRequest InterruptPolicy::OnRequest(StopRequest request) {
  if (request == StopRequest::kNone) return StopRequest::kNone;
  if (!locked_) return request;
  if (request != StopRequest::kInterrupt) held_ = Stronger(held_, request);
  return StopRequest::kNone;
}

StopRequest InterruptPolicy::SetLocked(bool locked) {
  locked_ = locked;
  if (locked) return StopRequest::kNone;
  const StopRequest act = held_;
  // Cleared so that the request is handed out once.
  held_ = StopRequest::kNone;
  return act;
}

}  // namespace norvane::platform::shell
