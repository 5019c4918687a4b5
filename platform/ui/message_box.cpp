/*
 * Builds a request from the caller's text and type, has the front-end ask it while the owner's top
 * window is disabled, and checks the answer against the buttons offered. AfxMessageBox and
 * CWnd::MessageBox only supply an owner and caption.
 */
#include "platform/ui/message_box.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/front_end.h"
#include "platform/ui/ui_errors.h"
#include "platform/ui/window.h"

namespace norvane::platform {

std::vector<int> MessageBoxRequest::Buttons() const {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxRequest::DefaultButton() const {
  const std::vector<int> buttons = Buttons();
  // MB_YESNO with MB_DEFBUTTON2 gives 0x0100 >> 8 = 1, so IDNO. An index beyond the last button
  // falls back to the first.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  FrontEnd* frontEnd = TheFrontEnd();
  if (frontEnd == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  MessageBoxRequest box;
  box.owner = owner;
  box.text = text != nullptr ? text : "";
  box.caption = caption != nullptr ? caption : "エラー";
  box.type = type;

  HWND root = owner;
  while (root != nullptr && GetParent(root) != nullptr) root = GetParent(root);
  // A window that was already disabled, as by an outer box, is left so afterwards.
  const bool disable = root != nullptr && IsWindowEnabled(root);
  if (disable) EnableWindow(root, FALSE);
  const int answer = frontEnd->AskMessageBox(box);
  // The window may have been destroyed while the box was open, so it is checked again.
  if (disable && IsWindow(root)) EnableWindow(root, TRUE);

  const std::vector<int> buttons = box.Buttons();
  // An answer that is not one of the box's buttons counts as failure, so callers see only offered
  // ids or 0.
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return answer;
}

int AfxMessageBox(const char* text, UINT type, UINT) {
  return MessageBox(GetModalSheet(), text, AfxGetAppName(), type);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return platform::MessageBox(m_hWnd, text, caption != nullptr ? caption : AfxGetAppName(), type);
}

}  // namespace norvane::platform
