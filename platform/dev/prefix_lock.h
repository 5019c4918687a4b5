// One wizard per machine prefix. Two wizards on one prefix would share its
// ports and replace each other's trace log, so a wizard takes the prefix's
// lock before it touches either, and holds it until it ends. The lock is
// the kernel's (an open-file lock on norvane.lock in the prefix): it goes with
// the process however that ends, and the file names the holder's process id.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/fd/unique_fd.h"

namespace norvane::platform {

class PrefixLock {
 public:
  enum class Outcome {
    kTaken,     // the lock is ours
    kHeld,      // another process holds it; the wizard must not start
    kUnusable,  // no lock could be made (no prefix, a read-only one): the wizard does not start
  };

  // Takes the lock of the machine prefix, creating the prefix when missing.
  // For kHeld and kUnusable, `why` says what happened (which process holds
  // the prefix, or the path and the reason).
  static Outcome Take(std::unique_ptr<PrefixLock>* lock, std::string* why);

  ~PrefixLock();
  PrefixLock(const PrefixLock&) = delete;
  PrefixLock& operator=(const PrefixLock&) = delete;

 private:
  explicit PrefixLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// For the program's start: takes the lock and keeps it for the rest of the
// process. False, with the reason on standard error, when another process
// holds the prefix or the lock cannot be made.
bool HoldPrefixForProcess(const char* program);

}  // namespace norvane::platform
