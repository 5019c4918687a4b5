// The front-end: what shows the window tree to the user and feeds the user's
// input back. The terminal front-end (ncursesw) and the headless front-end of
// the tests implement this one interface; exactly one is installed.
//
// The framework calls it on the user-interface thread: when a sheet opens and
// closes, when a window has painted (its state or pixels changed), when a
// message box must be answered, and when the sheet's modal loop is idle.
//
// Input reaches the user-interface thread as queued input, from any
// thread (queueing wakes the idle wait): PostKeyPress, PostClick and
// PostSystemCommand below post what Windows would post for a key, a click on
// a control, and a choice from the system menu. A front-end that runs on the
// user-interface thread itself (the headless script) acts in OnIdle.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_types.h"
#include "platform/win/win.h"

namespace norvane::platform {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  virtual void SheetOpened(HWND) {}
  virtual void SheetClosed(HWND) {}
  // The sheet shows page `index` now (its OnSetActive has run).
  virtual void PageChanged(HWND, int) {}
  virtual void WindowPainted(HWND) {}

  // Shows the box and returns the button chosen (one of box.Buttons()).
  // Blocks like a Windows message box; a front-end that waits for the user
  // may pump the thread's queue meanwhile, as the box's own loop would.
  virtual int AskMessageBox(const MessageBoxRequest& box) = 0;

  // The modal loop of `sheet` found nothing to do. true: the front-end did
  // something (the loop looks at the queue again); false: the loop waits for
  // work until IdleDeadline().
  virtual bool OnIdle(HWND) { return false; }
  virtual std::uint64_t IdleDeadline() { return kForever; }
};

// Installs `frontEnd` (nullptr: none) and returns the previous one.
FrontEnd* InstallFrontEnd(FrontEnd* frontEnd);
FrontEnd* TheFrontEnd();

class ScopedFrontEnd {
 public:
  explicit ScopedFrontEnd(FrontEnd* frontEnd) : previous_(InstallFrontEnd(frontEnd)) {}
  ~ScopedFrontEnd() { InstallFrontEnd(previous_); }
  ScopedFrontEnd(const ScopedFrontEnd&) = delete;
  ScopedFrontEnd& operator=(const ScopedFrontEnd&) = delete;

 private:
  FrontEnd* previous_;
};

// The sheet whose modal loop runs, or nullptr. Any thread.
HWND GetModalSheet();

// Modifiers of PostKeyPress. In the posted message they travel in lParam:
// Shift bit 16, Ctrl bit 17 (the scan-code field, unused here), Alt bit 29
// (the context code, as Windows sets it).
inline constexpr UINT KEY_SHIFT = 0x1;
inline constexpr UINT KEY_CONTROL = 0x2;
inline constexpr UINT KEY_ALT = 0x4;
LPARAM KeyLParam(UINT modifiers);
UINT KeyModifiers(LPARAM lParam);

// Any thread. FALSE when there is no modal sheet or no such window, and for
// input of a page that has gone: `epoch` is the input epoch (InputEpoch of
// the sheet, platform/win) of the page the user saw when acting; a page
// change ends it and drops the input still queued (kCurrentInputEpoch: the
// page shown when the input is taken, for input made on the user-interface
// thread itself).
// A key goes to the modal sheet (WM_SYSKEYDOWN with Alt, else WM_KEYDOWN);
// the sheet's modal loop handles Escape, Enter, Tab, Space and Alt+F4 as the
// dialog manager does and passes other keys to the focused control.
BOOL PostKeyPress(int virtualKey, UINT modifiers = 0, std::uint64_t epoch = kCurrentInputEpoch);
// WM_LBUTTONDOWN and WM_LBUTTONUP at (x, y) in the window's pixels.
BOOL PostClick(HWND window, int x = 0, int y = 0, std::uint64_t epoch = kCurrentInputEpoch);
// WM_SYSCOMMAND to the modal sheet (SC_CLOSE: the Close item or the title
// bar's close button).
BOOL PostSystemCommand(UINT command, std::uint64_t epoch = kCurrentInputEpoch);

namespace detail {
void NotifyWindowPainted(HWND hwnd);
void SetModalSheet(HWND sheet);
}  // namespace detail

}  // namespace norvane::platform
