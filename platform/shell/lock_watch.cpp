#include "platform/shell/lock_watch.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/shell/navigation_lock.h"

namespace norvane::platform::shell {

const char* RefusedNote(bool duringCheck) {
  return duringCheck ? "バージョン確認中は中断できません" : "バージョンアップ中は中断できません";
}

bool LockWatch::Check(HWND sheet) {
  const bool locked = sheet != nullptr && IsNavigationLocked(sheet);
  if (locked == locked_) return false;
  locked_ = locked;
  workStart_ = locked ? std::optional<std::uint64_t>(TheClock().Now()) : std::nullopt;
  if (locked) ++lockPeriods_;
  if (inhibitor_ != nullptr) {
    if (locked) {
      inhibitor_->Acquire();
    } else {
      ReleaseInhibitor();
    }
  }
  return true;
}

void LockWatch::ReleaseInhibitor() {
  inhibitor_->Release();
  // Standard error hears of it only when a version-up ran without the lock:
  // the check takes the lock first, the version-up the second time. Each
  // thing once.
  const std::string& note = inhibitor_->Note();
  if (lockPeriods_ >= 2 && !inhibitor_->WasHeldThroughout() && !note.empty() &&
      std::find(notes_.begin(), notes_.end(), note) == notes_.end()) {
    notes_.push_back(note);
  }
}

}  // namespace norvane::platform::shell
