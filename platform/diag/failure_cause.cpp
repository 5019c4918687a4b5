/*
 * Keeps process-wide notes that explain a failed run: the latest cause, the port whose line was
 * lost and the ports opened. One mutex guards all three, and the setters replace, add or clear
 * under it. The getters return copies, since a reference would be read after the lock is gone.
 */
#include "platform/diag/failure_cause.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace norvane::platform {
namespace {

// Function-local statics are built on first use, so a note made during another file's static
// initialisation finds them ready.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::string& Cause() {
  static std::string cause;
  return cause;
}

std::vector<unsigned>& Used() {
  static std::vector<unsigned> used;
  return used;
}

std::string& Lost() {
  static std::string lost;
  return lost;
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

void NoteLineLost(std::string described) {
  std::lock_guard hold(Lock());
  Lost() = std::move(described);
}

void ForgetLostLine() {
  std::lock_guard hold(Lock());
  Lost().clear();
}

std::string LostLine() {
  std::lock_guard hold(Lock());
  return Lost();
}

}  // namespace norvane::platform

namespace norvane::platform {

void NotePortUsed(unsigned number) {
  std::lock_guard hold(Lock());
  auto& used = Used();
  // Keeps the order of first use without repeats: noting 5, 3, 5 leaves 5, 3.
  if (std::find(used.begin(), used.end(), number) == used.end()) used.push_back(number);
}

std::vector<unsigned> PortsUsed() {
  std::lock_guard hold(Lock());
  return Used();
}

void ForgetPortsUsed() {
  std::lock_guard hold(Lock());
  Used().clear();
}

}  // namespace norvane::platform
