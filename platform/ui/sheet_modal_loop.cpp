// The sheet's modal loop and what it does with keys, as the dialog manager
// does for a dialog: Escape, Enter, Tab, Space and Alt+F4.
#include <algorithm>

#include "platform/ui/front_end.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform {
namespace {

// The button type is a number in the low bits, not a set of flags, so it is masked out and
// compared whole: a style ending in 3 (BS_AUTOCHECKBOX) is no push button although its lowest bit
// is set.
bool IsPushButton(HWND hwnd) {
  if (GetWindowClass(hwnd) != WindowClass::Button) return false;
  const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A window counts as within itself; a null handle is within nothing.
bool IsWithin(HWND hwnd, HWND ancestor) {
  for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
    if (h == ancestor) return true;
  }
  return false;
}

}  // namespace

// Runs until the sheet has ended or lost its window. The queue is polled, not waited on, so that
// idle work gets its turn once no message is left.
void CPropertySheet::RunModalLoop() {
  while (!ended_ && m_hWnd != nullptr) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message has been taken off the queue here, so it is posted again for the loop
        // outside this one.
        PostQuitMessage(static_cast<int>(msg.wParam));
        m_nModalResult = -1;
        return;
      }
      if (!HandleDialogKey(msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    FrontEnd* frontEnd = TheFrontEnd();
    // True from OnIdle goes back to the queue before the next idle step, so messages come first;
    // otherwise the loop sleeps until the idle deadline, or without limit when there is no
    // front-end.
    if (frontEnd != nullptr && frontEnd->OnIdle(m_hWnd)) continue;
    WaitForWork(frontEnd != nullptr ? frontEnd->IdleDeadline() : kForever);
  }
}

// True means the key is used up and is neither translated nor dispatched. That holds for every
// key-down inside the sheet, even one that had no effect; other messages return false and take the
// normal path.
bool CPropertySheet::HandleDialogKey(const MSG& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || !IsWithin(msg.hwnd, m_hWnd)) {
    return false;
  }
  if (!IsWindowInteractive(m_hWnd)) return true;  // a modal box is up
  const int key = static_cast<int>(msg.wParam);
  const UINT modifiers = KeyModifiers(msg.lParam);
  HWND focus = platform::GetFocus();
  // A focus outside the sheet counts as none, so no key is passed on to a foreign window.
  if (focus != nullptr && !IsWithin(focus, m_hWnd)) focus = nullptr;
  switch (key) {
    case VK_ESCAPE:
      CancelIfCancelEnabled();
      return true;
    case VK_RETURN: {
      // Enter presses the focused push button. With the focus on a check box, an edit box or
      // nothing, it presses Finish if that is visible, else Next.
      HWND target = focus != nullptr && IsPushButton(focus) ? focus : nullptr;
      if (target == nullptr) {
        HWND finish = platform::GetDlgItem(m_hWnd, ID_WIZFINISH);
        target =
            platform::IsWindowVisible(finish) ? finish : platform::GetDlgItem(m_hWnd, ID_WIZNEXT);
      }
      if (target != nullptr) platform::SendMessage(target, BM_CLICK, 0, 0);
      return true;
    }
    case VK_TAB:
      MoveFocus((modifiers & KEY_SHIFT) != 0);
      return true;
    case VK_SPACE:
      // Tests for the whole button class, unlike Enter, so Space also reaches check boxes and
      // radio buttons.
      if (focus != nullptr && GetWindowClass(focus) == WindowClass::Button) {
        platform::SendMessage(focus, BM_CLICK, 0, 0);
      }
      return true;
    case VK_F4:
      if (modifiers & KEY_ALT) platform::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    default:
      if (focus != nullptr) platform::SendMessage(focus, WM_KEYDOWN, msg.wParam, msg.lParam);
      return true;
  }
}

// The order of this list is the Tab order: the active page's controls first, then the sheet's own
// buttons. It is built anew for each call, so controls disabled or swapped with the page drop out.
std::vector<HWND> CPropertySheet::TabStops() const {
  std::vector<HWND> stops;
  auto add = [&stops](HWND h) {
    if (h != nullptr && IsWindowInteractive(h) && (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) != 0) {
      stops.push_back(h);
    }
  };
  if (CPropertyPage* page = GetActivePage()) {
    for (HWND child : GetChildWindows(page->m_hWnd)) add(child);
  }
  for (HWND child : GetChildWindows(m_hWnd)) {
    if (GetWindowClass(child) == WindowClass::Button) add(child);  // the wizard's buttons
  }
  return stops;
}

void CPropertySheet::MoveFocus(bool backwards) {
  const std::vector<HWND> stops = TabStops();
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), platform::GetFocus());
  std::size_t next = 0;
  if (it == stops.end()) {
    next = backwards ? stops.size() - 1 : 0;
  } else {
    const std::size_t at = static_cast<std::size_t>(it - stops.begin());
    // Wraps round at both ends. The size is added before the 1 is taken off to keep the unsigned
    // value from going below zero: with 4 stops, back from 0 is (0 + 4 - 1) % 4 = 3.
    next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  FocusControl(stops[next]);
}

void CPropertySheet::FocusFirstTabStop() {
  // The page's first tab stop; without one nothing has the focus and Enter
  // goes to the default button.
  const std::vector<HWND> stops = TabStops();
  CPropertyPage* page = GetActivePage();
  // On a page without tab stops the list starts with a wizard button, which the parent test rules
  // out.
  if (!stops.empty() && page != nullptr && platform::GetParent(stops.front()) == page->m_hWnd) {
    FocusControl(stops.front());
  } else {
    platform::SetFocus(nullptr);
  }
}

void CPropertySheet::FocusControl(HWND control) {
  // The dialog manager selects an edit box's whole text when the keyboard
  // brings the focus to it.
  if (GetWindowClass(control) == WindowClass::Edit) {
    platform::SendMessage(control, EM_SETSEL, 0, -1);
  }
  platform::SetFocus(control);
}

}  // namespace norvane::platform
