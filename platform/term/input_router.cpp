/*
 * Turns decoded input events into calls on UiActions or, for a message box, into the index of the
 * chosen button. RoutePageInput tries the special meanings first (arrows in a radio group, paging
 * the edit box) and passes other keys on as they are; clicks are looked up in the layout's
 * rectangles, whose indexes lead back into the view. RouteMessageBoxInput keeps the focus in the
 * caller's MessageBoxInput between events, and RouteStop maps stop requests onto the same actions.
 */
#include "platform/term/input_router.h"

#include "platform/win/messages.h"

namespace norvane::platform::term {
namespace {

// Whether a click on the control means anything. Its enabled state is not
// looked at: the screen may be a frame behind the window tree, and the
// control itself refuses a click while it is disabled.
bool Clickable(const ControlView& c) {
  if (!c.visible) return false;
  switch (c.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kRadioButton:
    case ControlKind::kCheckBox:
    case ControlKind::kEdit:
      return true;
    default:
      return false;
  }
}

int Upper(int c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

bool IsRadio(const ControlView& c) {
  return c.kind == ControlKind::kRadioButton && c.visible && c.enabled;
}

// The radio button that an arrow moves to from the focused one, wrapping
// around within its group; 0 when there is none to move to.
int NeighbourRadio(const PageView& view, int step) {
  const std::vector<ControlView>& cs = view.controls;
  std::size_t focused = cs.size();
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (cs[i].focused) focused = i;
  }
  if (focused == cs.size() || !IsRadio(cs[focused])) return 0;
  // The group runs from the nearest groupStart at or before the focus up to the next one; the ends
  // of the list bound it too.
  std::size_t first = focused;
  while (first > 0 && !cs[first].groupStart) --first;
  std::size_t end = focused + 1;
  while (end < cs.size() && !cs[end].groupStart) ++end;
  const std::size_t size = end - first;
  for (std::size_t n = 1; n < size; ++n) {
    // Going back is going forward by size - n, which avoids a negative value in unsigned
    // arithmetic. In a group at indexes 2 to 4 with the focus on 4, step 1 tries 2 and then 3,
    // step -1 tries 3 and then 2. The focused button itself is not tried.
    const std::size_t offset = step > 0 ? n : size - n;
    const ControlView& c = cs[first + (focused - first + offset) % size];
    if (IsRadio(c)) return c.id;
  }
  return 0;
}

int ArrowStep(int key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      return -1;
    case VK_DOWN:
    case VK_RIGHT:
      return 1;
    default:
      return 0;
  }
}

const ControlView* EditBox(const PageView& view) {
  for (const ControlView& c : view.controls) {
    if (c.kind == ControlKind::kEdit && c.visible) return &c;
  }
  return nullptr;
}

}  // namespace

void RoutePageInput(const InputEvent& event, const PageView& view, const SheetLayout& layout,
                    UiActions& actions) {
  switch (event.kind) {
    case InputEvent::Kind::kKey: {
      const bool plain = !event.shift && !event.ctrl && !event.alt;
      // With no radio button to move to, the arrow falls through to the ordinary key press below.
      if (const int step = ArrowStep(event.code); plain && step != 0) {
        if (const int id = NeighbourRadio(view, step); id != 0) {
          actions.ClickControl(id);
          return;
        }
      }
      if (plain && (event.code == VK_PRIOR || event.code == VK_NEXT)) {
        if (const ControlView* edit = EditBox(view)) {
          actions.ScrollText(edit->id, event.code == VK_PRIOR ? -1 : 1);
          return;
        }
      }
      actions.Key(event.code, event.shift, event.ctrl, event.alt);
      return;
    }
    case InputEvent::Kind::kChar:
      // Space arrives as a character but is sent on as a key press; other characters without Alt
      // are dropped.
      if (event.code == ' ' && !event.ctrl && !event.alt) {
        actions.Key(VK_SPACE, event.shift, false, false);
      } else if (event.alt && !event.ctrl) {
        // Alt with a letter: the mnemonic of a wizard button ("戻る(B)", "次へ(N)").
        const int letter = Upper(event.code);
        const WizardButton wanted = letter == 'B' ? WizardButton::kBack : WizardButton::kNext;
        if (letter != 'B' && letter != 'N') return;
        for (const ButtonView& b : view.buttons) {
          if (b.which == wanted) actions.ClickButton(b.which);
        }
      }
      return;
    case InputEvent::Kind::kMouse:
      break;
  }
  if (!event.press) return;  // a click counts when the button goes down
  // Both place lists hold indexes into the view, so the layout must come from a view with the same
  // buttons and controls; with fewer of them the lookup would read past the end.
  for (const ButtonPlace& place : layout.buttons) {
    const ButtonView& b = view.buttons[place.index];
    if (place.rect.Contains(event.column, event.row)) {
      actions.ClickButton(b.which);
      return;
    }
  }
  for (const ControlPlace& place : layout.controls) {
    const ControlView& c = view.controls[place.index];
    if (place.rect.Contains(event.column, event.row)) {
      if (Clickable(c)) actions.ClickControl(c.id);
      return;
    }
  }
}

std::optional<int> RouteMessageBoxInput(const InputEvent& event, const SheetLayout& layout,
                                        MessageBoxInput& box) {
  // This also keeps the remainders below from dividing by zero.
  if (box.buttons <= 0) return std::nullopt;
  switch (event.kind) {
    case InputEvent::Kind::kKey:
      switch (event.code) {
        case VK_RETURN:
          return box.focused;
        case VK_ESCAPE:
          if (box.cancelIndex >= 0) return box.cancelIndex;
          return std::nullopt;
        case VK_TAB:
          // Adding buttons - 1 goes one back without a negative remainder: with 3 buttons and the
          // focus on 0, Shift+Tab gives 2.
          box.focused = (box.focused + (event.shift ? box.buttons - 1 : 1)) % box.buttons;
          return std::nullopt;
        case VK_LEFT:
        case VK_UP:
          box.focused = (box.focused + box.buttons - 1) % box.buttons;
          return std::nullopt;
        case VK_RIGHT:
        case VK_DOWN:
          box.focused = (box.focused + 1) % box.buttons;
          return std::nullopt;
        default:
          return std::nullopt;
      }
    case InputEvent::Kind::kChar: {
      if (event.code == ' ' && !event.ctrl) return box.focused;
      const int letter = Upper(event.code);
      for (std::size_t i = 0; i < box.shortcuts.size(); ++i) {
        // Shortcuts must be stored in upper case, since only the typed letter is converted. Alt is
        // not looked at, so Alt+Y answers as Y does.
        if (box.shortcuts[i] != 0 && box.shortcuts[i] == letter && !event.ctrl) {
          return static_cast<int>(i);
        }
      }
      return std::nullopt;
    }
    case InputEvent::Kind::kMouse:
      if (!event.press) return std::nullopt;
      // The rectangles stand in the order of the box's buttons, so the position found is the
      // answer.
      for (std::size_t i = 0; i < layout.messageBox.buttons.size(); ++i) {
        if (layout.messageBox.buttons[i].Contains(event.column, event.row)) {
          return static_cast<int>(i);
        }
      }
      return std::nullopt;
  }
  return std::nullopt;
}

void RouteStop(StopRequest request, UiActions& actions) {
  switch (request) {
    case StopRequest::kInterrupt:
      actions.Cancel();
      break;
    case StopRequest::kTerminate:
    case StopRequest::kHangup:
      actions.CloseNow();
      break;
    // Accepted without effect, so what InterruptPolicy returns can be passed in without a check.
    case StopRequest::kNone:
      break;
  }
}

}  // namespace norvane::platform::term
