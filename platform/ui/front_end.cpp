/*
 * Holds the installed front-end and the current modal sheet, and turns user input into queued
 * window messages. Both pointers are atomic, so other threads can read them while posting. Keys
 * and system commands go to the modal sheet, clicks straight to the given window.
 */
#include "platform/ui/front_end.h"

#include <atomic>

#include "platform/ui/ui_messages.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

// Not owned: the exchange hands the previous pointer back, which lets ScopedFrontEnd restore it.
std::atomic<FrontEnd*> installed{nullptr};
std::atomic<HWND> modalSheet{nullptr};

constexpr LPARAM kShiftBit = LPARAM{1} << 16;
constexpr LPARAM kControlBit = LPARAM{1} << 17;
constexpr LPARAM kAltBit = LPARAM{1} << 29;

}  // namespace

FrontEnd* InstallFrontEnd(FrontEnd* frontEnd) {
  return installed.exchange(frontEnd);
}
FrontEnd* TheFrontEnd() {
  return installed.load();
}

HWND GetModalSheet() {
  return modalSheet.load();
}

LPARAM KeyLParam(UINT modifiers) {
  // Shift alone thus gives 0x10001; KeyModifiers reads back the modifier bits and ignores the
  // count.
  LPARAM l = 1;  // repeat count
  if (modifiers & KEY_SHIFT) l |= kShiftBit;
  if (modifiers & KEY_CONTROL) l |= kControlBit;
  if (modifiers & KEY_ALT) l |= kAltBit;
  return l;
}

UINT KeyModifiers(LPARAM lParam) {
  UINT m = 0;
  if (lParam & kShiftBit) m |= KEY_SHIFT;
  if (lParam & kControlBit) m |= KEY_CONTROL;
  if (lParam & kAltBit) m |= KEY_ALT;
  return m;
}

BOOL PostKeyPress(int virtualKey, UINT modifiers, std::uint64_t epoch) {
  HWND sheet = GetModalSheet();
  if (sheet == nullptr) return FALSE;
  const UINT message = (modifiers & KEY_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  return PostInputMessage(sheet, message, static_cast<WPARAM>(virtualKey), KeyLParam(modifiers),
                          epoch);
}

BOOL PostClick(HWND window, int x, int y, std::uint64_t epoch) {
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  // If the press is refused, no release is posted without it.
  if (!PostInputMessage(window, WM_LBUTTONDOWN, 0, at, epoch)) return FALSE;
  return PostInputMessage(window, WM_LBUTTONUP, 0, at, epoch);
}

BOOL PostSystemCommand(UINT command, std::uint64_t epoch) {
  HWND sheet = GetModalSheet();
  if (sheet == nullptr) return FALSE;
  return PostInputMessage(sheet, WM_SYSCOMMAND, command, 0, epoch);
}

namespace detail {

void NotifyWindowPainted(HWND hwnd) {
  // Painting without a front-end installed is allowed and goes unreported.
  if (FrontEnd* frontEnd = TheFrontEnd()) frontEnd->WindowPainted(hwnd);
}

void SetModalSheet(HWND sheet) {
  modalSheet.store(sheet);
}

}  // namespace detail
}  // namespace norvane::platform
