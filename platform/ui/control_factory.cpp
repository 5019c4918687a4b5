/*
 * Turns a template's control kind into the matching control object and carries the controls'
 * notifications to their parent. The caller owns each object it gets; static texts need no message
 * handling of their own here.
 */
#include "platform/ui/control_impl.h"

namespace norvane::platform::detail {

std::unique_ptr<CWnd> MakeControl(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
      return MakeStaticControl();
    case ControlKind::Button:
      return MakeButtonControl();
    case ControlKind::Edit:
      return MakeEditControl();
    case ControlKind::Progress:
      return MakeProgressControl();
    case ControlKind::Animation:
      return MakeAnimationControl();
  }
  // Reached for a value outside the enum, so callers must expect null.
  return nullptr;
}

// Sent, not posted: the parent's handler has finished before the control goes on.
void NotifyParent(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  SendMessage(parent, WM_COMMAND,
              MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(hwnd));
}

namespace {

class StaticControl final : public CStatic {};

}  // namespace

std::unique_ptr<CWnd> MakeStaticControl() {
  return std::make_unique<StaticControl>();
}

}  // namespace norvane::platform::detail
