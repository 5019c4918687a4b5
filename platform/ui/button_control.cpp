// Buttons: push buttons (the sheet's), automatic radio buttons and check
// boxes, group boxes. A click is a press (WM_LBUTTONDOWN) and a release
// (WM_LBUTTONUP) on a button the user can reach; BM_CLICK does both.
#include "platform/ui/control_impl.h"

namespace norvane::platform::detail {
namespace {

class ButtonControl final : public CButton {
 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BM_GETCHECK:
        return check_;
      case BM_SETCHECK:
        SetChecked(static_cast<int>(wParam));
        return 0;
      case BM_GETSTATE:
        return check_ | (pushed_ ? BST_PUSHED : 0) | (GetFocus() == this ? BST_FOCUS : 0);
      case BM_CLICK:
        if (Clickable()) Click();
        return 0;
      case WM_LBUTTONDOWN:
        if (Clickable()) {
          pushed_ = true;
          platform::SetFocus(m_hWnd);
          InvalidateWindow(m_hWnd);
        }
        return 0;
      case WM_LBUTTONUP:
        if (pushed_) {
          pushed_ = false;
          InvalidateWindow(m_hWnd);
          if (Clickable()) Click();
        }
        return 0;
      default:
        return CButton::DefWindowProc(message, wParam, lParam);
    }
  }

 private:
  DWORD Type() const { return GetStyle() & BS_TYPEMASK; }
  bool Clickable() const { return Type() != BS_GROUPBOX && IsWindowInteractive(m_hWnd); }

  void SetChecked(int check) {
    if (check_ == check) return;
    check_ = check;
    InvalidateWindow(m_hWnd);
  }

  // The siblings of this button's group: from the closest WS_GROUP control at
  // or before it up to the next WS_GROUP control.
  std::vector<HWND> Group() const {
    std::vector<HWND> siblings = GetChildWindows(platform::GetParent(m_hWnd));
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self] != m_hWnd) ++self;
    if (self == siblings.size()) return {m_hWnd};
    std::size_t first = self;
    while (first > 0 && (GetWindowLong(siblings[first], GWL_STYLE) & WS_GROUP) == 0) --first;
    std::size_t last = self + 1;
    while (last < siblings.size() && (GetWindowLong(siblings[last], GWL_STYLE) & WS_GROUP) == 0) {
      ++last;
    }
    return {siblings.begin() + first, siblings.begin() + last};
  }

  void Click() {
    if (Type() == BS_AUTORADIOBUTTON) {
      for (HWND other : Group()) {
        if (other != m_hWnd && GetWindowClass(other) == WindowClass::Button &&
            (GetWindowLong(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
          platform::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
      }
      SetChecked(BST_CHECKED);
    } else if (Type() == BS_AUTOCHECKBOX) {
      SetChecked(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    }
    NotifyParent(m_hWnd, BN_CLICKED);
  }

  int check_ = BST_UNCHECKED;
  bool pushed_ = false;
};

}  // namespace

std::unique_ptr<CWnd> MakeButtonControl() {
  return std::make_unique<ButtonControl>();
}

}  // namespace norvane::platform::detail
