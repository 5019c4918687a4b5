// The watch of the sheet's lock on closing and navigation, as every
// front-end keeps it: while the lock is set, the work's start is known (the
// elapsed-time line), the sleep inhibitor holds the machine awake, and a
// request to stop is refused or held (the interrupt policy). Lifting the
// lock releases the inhibitor and keeps, for standard error once the screen
// is gone, the note that a version-up ran without it.
//
// User-interface thread only (it reads the window tree).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/sleep_inhibitor.h"
#include "platform/win/types.h"

namespace norvane::platform::shell {

// The note below the page when a cancel or a close is refused (UTF-8): the
// check takes the lock first, the version-up the second time.
const char* RefusedNote(bool duringCheck = false);

class LockWatch {
 public:
  // `inhibitor` may be nullptr (none); it must outlive the watch.
  explicit LockWatch(SleepInhibitor* inhibitor) : inhibitor_(inhibitor) {}

  // Reads the lock of `sheet` (nullptr: the sheet is gone, the lock lifts).
  // true when it was set or lifted by this call.
  bool Check(HWND sheet);
  bool Locked() const { return locked_; }
  // The tick at which the lock was set, while it is.
  std::optional<std::uint64_t> WorkStart() const { return workStart_; }
  // The note for a refusal on the page that holds the lock now.
  const char* Note() const { return RefusedNote(locked_ && lockPeriods_ == 1); }
  // Lines for standard error once the screen is gone, each once.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  void ReleaseInhibitor();

  SleepInhibitor* inhibitor_;
  bool locked_ = false;
  int lockPeriods_ = 0;  // how often the lock was taken
  std::optional<std::uint64_t> workStart_;
  std::vector<std::string> notes_;
};

}  // namespace norvane::platform::shell
