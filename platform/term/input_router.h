// What the user's input means for the wizard on screen: keys go to the
// sheet as key presses (the sheet's dialog manager moves the focus, presses,
// cancels), a click presses the wizard button or the control under it, and a
// message box over the page is answered here, with its keys or the mouse.
#pragma once

#include <optional>

#include "platform/term/input_event.h"
#include "platform/term/layout.h"
#include "platform/term/shell_names.h"

namespace norvane::platform::term {

// What the router asks of the window tree; the front-end posts each into the
// user-interface thread.
class UiActions {
 public:
  virtual ~UiActions() = default;
  virtual void Key(int virtualKey, bool shift, bool ctrl, bool alt) = 0;
  virtual void ClickControl(int id) = 0;
  virtual void ClickButton(WizardButton button) = 0;
  // Page Up (-1) / Page Down (+1) over the text of edit box `id`: its lines
  // on screen are the terminal's (wrapped to its width), so the front-end
  // scrolls them itself.
  virtual void ScrollText(int id, int pages) = 0;
  // As the Cancel button (the page may ask first, or refuse).
  virtual void Cancel() = 0;
  // Ends the wizard without asking: the terminal is gone or the program was
  // told to end, and the version-up (if any) is over.
  virtual void CloseNow() = 0;
};

// The state of a message box being answered.
struct MessageBoxInput {
  int buttons = 0;       // how many
  int focused = 0;       // the highlighted one
  int cancelIndex = -1;  // what Escape chooses (-1: Escape does nothing)
  // The letter of each button's shortcut ('Y', 'N'), 0 for none.
  std::vector<int> shortcuts;
};

// Routes one event while the page is shown. Keys without a meaning here (text,
// Ctrl with a letter) are dropped. A button or control is pressed whatever
// state the screen shows it in: what is on screen may be a frame behind, and
// the window tree refuses what is disabled when the press arrives, as
// Windows refuses a queued click. As the dialog manager does, an arrow on a
// focused radio button checks the next one of its group; Page Up and Page
// Down scroll the page's edit box wherever the focus is.
void RoutePageInput(const InputEvent& event, const PageView& view, const SheetLayout& layout,
                    UiActions& actions);

// Routes one event while a message box is shown: moves its focus or returns
// the index of the button chosen.
std::optional<int> RouteMessageBoxInput(const InputEvent& event, const SheetLayout& layout,
                                        MessageBoxInput& box);

// Acts on a stop request that the terminal session let through.
void RouteStop(StopRequest request, UiActions& actions);

}  // namespace norvane::platform::term
