/*
 * Lets callers read and change framework windows by handle, in the style of Win32. Each function
 * looks up the window's state first. Text requests then go to the window as messages, while style,
 * id and geometry are read or written directly in that state. A change of the enabled or visible
 * bit is followed by a message and a repaint, and takes the focus away from a subtree that can no
 * longer hold it. The focus is one thread-wide handle shared by the functions here.
 */
#include "platform/ui/window.h"

#include "platform/ui/ui_errors.h"

namespace norvane::platform {
namespace {

// The thread's focus; the framework has one user-interface thread.
thread_local HWND focusWindow = nullptr;

bool IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
  for (HWND h = hwnd; h != nullptr; h = platform::GetParent(h)) {
    if (h == ancestor) return true;
  }
  return false;
}

// Goes through SetFocus rather than clearing the handle, so the window that loses the focus still
// gets WM_KILLFOCUS. It may be a child of the window being hidden or disabled.
void DropFocusWithin(HWND hwnd) {
  if (focusWindow != nullptr && IsSelfOrDescendant(focusWindow, hwnd)) SetFocus(nullptr);
}

}  // namespace

namespace detail {

void ForgetFocus(HWND hwnd) {
  if (focusWindow == hwnd) focusWindow = nullptr;
}

}  // namespace detail

BOOL SetWindowText(HWND hwnd, const char* text) {
  if (detail::StateOrError(hwnd) == nullptr) return FALSE;
  return static_cast<BOOL>(
      platform::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowText(HWND hwnd, char* buffer, int maxCount) {
  // Emptied before the handle is checked, so a failed call still leaves a terminated string in a
  // usable buffer.
  if (buffer != nullptr && maxCount > 0) buffer[0] = '\0';
  if (detail::StateOrError(hwnd) == nullptr || buffer == nullptr || maxCount <= 0) return 0;
  return static_cast<int>(platform::SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                                reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (detail::StateOrError(hwnd) == nullptr) return 0;
  return static_cast<int>(platform::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr) return FALSE;
  const BOOL wasDisabled = (state->style & WS_DISABLED) != 0 ? TRUE : FALSE;
  // One side asks for enabled, the other says it was disabled, so unequal means nothing changes:
  // enabling an enabled window compares true with false and returns without a message.
  if ((enable != FALSE) != (wasDisabled != FALSE)) return wasDisabled;  // no change
  if (enable) {
    state->style &= ~WS_DISABLED;
  } else {
    state->style |= WS_DISABLED;
    // The style bit is already set here, so a WM_KILLFOCUS handler sees the window as disabled.
    DropFocusWithin(hwnd);
  }
  platform::SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateWindow(hwnd);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  detail::WindowState* state = detail::StateOf(hwnd);
  // Looks at the window's own bit only; a disabled parent does not count here, but it does in
  // IsWindowInteractive.
  return state != nullptr && (state->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr) return FALSE;
  const BOOL wasVisible = (state->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
  // Every command except SW_HIDE just shows the window; there is no separate minimized or
  // maximized state.
  const bool show = command != SW_HIDE;
  if (show == (wasVisible != FALSE)) return wasVisible;
  if (show) {
    state->style |= WS_VISIBLE;
    InvalidateWindow(hwnd);
  } else {
    state->style &= ~WS_VISIBLE;
    DropFocusWithin(hwnd);
  }
  platform::SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The parent is repainted too, since it shows through where a hidden child was.
  if (HWND parent = platform::GetParent(hwnd)) InvalidateWindow(parent);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (detail::StateOf(hwnd) == nullptr) return FALSE;
  for (HWND h = hwnd; h != nullptr; h = platform::GetParent(h)) {
    detail::WindowState* state = detail::StateOf(h);
    if (state == nullptr || (state->style & WS_VISIBLE) == 0) return FALSE;
  }
  return TRUE;
}

LONG GetWindowLong(HWND hwnd, int index) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(state->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(state->exStyle);
    case GWL_ID:
      return state->id;
    default:
      // Zero is also a valid style or id, so the last error is what marks an unknown index.
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr) return 0;
  LONG previous = 0;
  switch (index) {
    case GWL_STYLE:
      previous = static_cast<LONG>(state->style);
      // The whole style is replaced, with no WM_ENABLE or WM_SHOWWINDOW and no change of focus;
      // EnableWindow and ShowWindow do those.
      state->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(state->exStyle);
      state->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      previous = state->id;
      state->id = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  InvalidateWindow(hwnd);
  return previous;
}

HWND GetDlgItem(HWND dialog, int id) {
  detail::WindowState* state = detail::StateOrError(dialog);
  if (state == nullptr) return nullptr;
  // Searches direct children only, in creation order, so the first one wins when ids repeat.
  for (HWND child : state->children) {
    detail::WindowState* c = detail::StateOf(child);
    if (c != nullptr && c->id == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  return state != nullptr ? state->id : 0;
}

HWND SetFocus(HWND hwnd) {
  // A null handle is valid and means that no window has the focus.
  if (hwnd != nullptr && detail::StateOrError(hwnd) == nullptr) return nullptr;
  const HWND old = focusWindow;
  if (old == hwnd) return old;
  // Stored before any message goes out, so GetFocus in a handler gives the new window, and a
  // handler that calls SetFocus again is noticed below.
  focusWindow = hwnd;
  if (old != nullptr && IsWindow(old)) {
    platform::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    InvalidateWindow(old);
  }
  // The old window's handler may have moved the focus on.
  if (hwnd != nullptr && focusWindow == hwnd) {
    platform::SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    InvalidateWindow(hwnd);
  }
  // Still the window that had the focus at the start, even when a handler has moved it elsewhere
  // since.
  return old;
}

HWND GetFocus() {
  return focusWindow;
}

// The client area is the full window rectangle moved to the origin: (10, 20, 110, 70) gives (0, 0,
// 100, 50).
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, state->rect.right - state->rect.left, state->rect.bottom - state->rect.top};
  return TRUE;
}

// The rectangle and the erase flag are ignored: the whole window is repainted.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  if (detail::StateOrError(hwnd) == nullptr) return FALSE;
  InvalidateWindow(hwnd);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (detail::StateOrError(dialog) == nullptr || rect == nullptr) return FALSE;
  // Each edge is converted by itself, so rounding can alter a width: edges 1 and 4 become 1 and 6,
  // five pixels apart, though a width of 3 units alone converts to 4.
  rect->left = DialogUnitsToPixelsX(rect->left);
  rect->right = DialogUnitsToPixelsX(rect->right);
  rect->top = DialogUnitsToPixelsY(rect->top);
  rect->bottom = DialogUnitsToPixelsY(rect->bottom);
  return TRUE;
}

WindowClass GetWindowClass(HWND hwnd) {
  detail::WindowState* state = detail::StateOf(hwnd);
  return state != nullptr ? state->cls : WindowClass::Generic;
}

std::vector<HWND> GetChildWindows(HWND hwnd) {
  detail::WindowState* state = detail::StateOf(hwnd);
  // Returns a copy, so the caller's list stays intact when children come or go.
  return state != nullptr ? state->children : std::vector<HWND>();
}

BOOL GetDialogRect(HWND hwnd, RECT* rect) {
  detail::WindowState* state = detail::StateOrError(hwnd);
  if (state == nullptr || rect == nullptr) return FALSE;
  *rect = state->dialogRect;
  return TRUE;
}

// The window keeps ownership of the surface, so the pointer must not outlive it.
const Surface* GetWindowSurface(HWND hwnd) {
  detail::WindowState* state = detail::StateOf(hwnd);
  return state != nullptr ? state->surface.get() : nullptr;
}

bool IsWindowInteractive(HWND hwnd) {
  if (detail::StateOf(hwnd) == nullptr) return false;
  for (HWND h = hwnd; h != nullptr; h = platform::GetParent(h)) {
    detail::WindowState* state = detail::StateOf(h);
    if (state == nullptr) return false;
    if ((state->style & WS_VISIBLE) == 0 || (state->style & WS_DISABLED) != 0) return false;
  }
  return true;
}

}  // namespace norvane::platform
