// The controls' own behaviour: one window class per file. Internal to the
// framework; the pages see the wrappers of controls.h.
#pragma once

#include <memory>

#include "platform/ui/controls.h"

namespace norvane::platform::detail {

std::unique_ptr<CWnd> MakeStaticControl();
std::unique_ptr<CWnd> MakeButtonControl();
std::unique_ptr<CWnd> MakeEditControl();
std::unique_ptr<CWnd> MakeProgressControl();
std::unique_ptr<CWnd> MakeAnimationControl();

// Sends a WM_COMMAND notification `code` from control `hwnd` to its parent.
void NotifyParent(HWND hwnd, UINT code);

}  // namespace norvane::platform::detail
