/*
 * Folds the key events recorded before Close into one set of virtual keys and three modifier
 * flags, all under one mutex, and answers IsHeld from them.
 */
#include "platform/term/startup_keys.h"

#include "platform/win/messages.h"

namespace norvane::platform::term {
namespace {

// The virtual key of a typed character: letters and digits as Windows numbers them.
int VirtualKeyOf(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kKey) return event.code;
  if (event.kind != InputEvent::Kind::kChar) return 0;
  int c = event.code;
  // Lower case folds onto upper case: 'a' (97) becomes 65, the code of 'A'.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  if (c == ' ') return VK_SPACE;
  return 0;
}

}  // namespace

void StartupKeys::Record(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kMouse) return;
  std::lock_guard lock(mutex_);
  if (closed_) return;
  any_ = true;
  // The flags start true, so the first event sets them and later ones can only clear them, even an
  // event without a virtual key.
  shift_ = shift_ && event.shift;
  ctrl_ = ctrl_ && event.ctrl;
  alt_ = alt_ && event.alt;
  if (const int vk = VirtualKeyOf(event); vk != 0) keys_.insert(vk);
}

void StartupKeys::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

bool StartupKeys::IsHeld(int virtualKey) const {
  std::lock_guard lock(mutex_);
  // Without the any_ test, the flags' initial true would report all three modifiers as held when
  // nothing was typed.
  if (closed_ || !any_) return false;
  switch (virtualKey) {
    case VK_SHIFT:
      return shift_;
    case VK_CONTROL:
      return ctrl_;
    case VK_MENU:
      return alt_;
    default:
      return keys_.count(virtualKey) != 0;
  }
}

}  // namespace norvane::platform::term
