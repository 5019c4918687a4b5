#include "platform/term/posting_actions.h"

#include "platform/ui/front_end.h"

namespace norvane::platform::term {

PostingActions::PostingActions(const SheetSnapshot& snapshot, std::function<void(int, int)> scroll,
                               std::function<void()> closeNow)
    : snapshot_(snapshot), scroll_(std::move(scroll)), closeNow_(std::move(closeNow)) {}

void PostingActions::Key(int virtualKey, bool shift, bool ctrl, bool alt) {
  UINT modifiers = 0;
  if (shift) modifiers |= KEY_SHIFT;
  if (ctrl) modifiers |= KEY_CONTROL;
  if (alt) modifiers |= KEY_ALT;
  PostKeyPress(virtualKey, modifiers, snapshot_.inputEpoch);
}

void PostingActions::ClickControl(int id) {
  if (HWND control = snapshot_.ControlWindow(id)) PostClick(control, 0, 0, snapshot_.inputEpoch);
}

void PostingActions::ClickButton(WizardButton button) {
  if (HWND window = snapshot_.ButtonWindow(button)) PostClick(window, 0, 0, snapshot_.inputEpoch);
}

void PostingActions::ScrollText(int id, int pages) {
  if (scroll_) scroll_(id, pages);
}

void PostingActions::Cancel() {
  // As the Cancel button: a disabled one (the progress pages, the success
  // page) ignores the click, and the page may ask first.
  ClickButton(WizardButton::kCancel);
}

void PostingActions::CloseNow() {
  if (closeNow_) closeNow_();
}

}  // namespace norvane::platform::term
