#include "platform/diag/failure_cause.h"

#include <mutex>
#include <utility>

namespace norvane::platform {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::string& Cause() {
  static std::string cause;
  return cause;
}

}  // namespace

void NoteFailureCause(std::string cause) {
  std::lock_guard hold(Lock());
  Cause() = std::move(cause);
}

void ClearFailureCause() {
  std::lock_guard hold(Lock());
  Cause().clear();
}

std::string FailureCause() {
  std::lock_guard hold(Lock());
  return Cause();
}

}  // namespace norvane::platform
