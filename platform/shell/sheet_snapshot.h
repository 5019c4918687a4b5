// What the terminal front-end knows of the wizard at one moment: the page as
// it is drawn, and the windows behind what is drawn, so that the input read
// on another thread reaches them (posting to a window is safe from any
// thread; a window destroyed meanwhile simply drops the message).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/shell/page_view.h"
#include "platform/shell/window_icon.h"
#include "platform/win/win.h"

namespace norvane::platform::shell {

struct SheetSnapshot {
  PageView view;
  HWND sheet = nullptr;
  int pageIndex = -1;
  // The input epoch of the page (platform/win): input made on this page is
  // posted with it, so that it never acts on the page after.
  std::uint64_t inputEpoch = kCurrentInputEpoch;
  std::vector<HWND> controls;        // the window of each of view.controls
  std::vector<HWND> buttons;         // the window of each of view.buttons
  std::vector<DluRect> buttonRects;  // where each of view.buttons is in the sheet
  // view.sidePicture points here; shared so that copies stay valid.
  std::shared_ptr<const PixelSurface> sidePicture;
  // The sheet's icon (WM_GETICON); nullptr: none, or one that is not read.
  std::shared_ptr<const IconPixels> icon;

  // nullptr when the page has no such control or button.
  HWND ControlWindow(int id) const;
  HWND ButtonWindow(WizardButton which) const;
};

}  // namespace norvane::platform::shell
