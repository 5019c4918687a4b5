/*
 * Derives the lock from the sheet's menu and buttons on each call, keeping no state of its own.
 */
#include "platform/shell/navigation_lock.h"

#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace norvane::platform::shell {

bool IsNavigationLocked(HWND sheet) {
  if (sheet == nullptr || !IsWindow(sheet)) return false;
  HMENU menu = GetSystemMenu(sheet, FALSE);
  if (menu == nullptr) return false;
  const UINT close = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // A missing item gives -1, whose set bits would otherwise pass for greyed.
  if (close == static_cast<UINT>(-1) || (close & (MF_GRAYED | MF_DISABLED)) == 0) return false;
  for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH}) {
    HWND button = GetDlgItem(sheet, id);
    if (button == nullptr) continue;
    const auto style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
    // One visible, enabled button is enough to mean unlocked.
    if ((style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) return false;
  }
  return true;
}

}  // namespace norvane::platform::shell
