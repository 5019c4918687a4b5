/*
 * Keeps menus in a handle table and lets callers read and change their items by command or by
 * position. The functions share one path: MenuOrError resolves the handle, then FindItem picks the
 * item. CMenu forwards to them and destroys its menu when it goes, so a handle taken from it is
 * good only while that menu lives. MakeSystemMenu is where menus are built here.
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/handle_table.h"
#include "platform/ui/ui_errors.h"
#include "platform/ui/ui_messages.h"
#include "platform/ui/window.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

struct MenuItem {
  UINT id;
  UINT type;
  UINT state;
  std::string text;
};

struct Menu {
  HWND owner = nullptr;  // repainted when an item changes
  std::vector<MenuItem> items;
};

detail::HandleTable<Menu>& Menus() {
  static detail::HandleTable<Menu> table;
  return table;
}

Menu* MenuOrError(HMENU menu) {
  Menu* m = Menus().Find(menu);
  if (m == nullptr) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// With `byPosition`, `item` is a zero-based index, and one past the end gives nullptr. Otherwise
// it is a command id, and the first item with that id wins. The pointer goes into the vector, so
// it must not be kept across a change to the list.
MenuItem* FindItem(Menu* menu, UINT item, bool byPosition) {
  if (byPosition) {
    return item < menu->items.size() ? &menu->items[item] : nullptr;
  }
  auto it = std::find_if(menu->items.begin(), menu->items.end(),
                         [item](const MenuItem& m) { return m.id == item; });
  return it != menu->items.end() ? &*it : nullptr;
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  CWnd* window = CWnd::FromHandle(hwnd);
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  CMenu* menu = window->GetSystemMenu(revert);
  return menu != nullptr ? menu->m_hMenu : nullptr;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
  Menu* m = MenuOrError(menu);
  if (m == nullptr) return FALSE;
  // cbSize must match exactly, so a caller that clears the whole structure has to set it again.
  if (info == nullptr || info->cbSize != sizeof(MENUITEMINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuItem* found = FindItem(m, item, byPosition != FALSE);
  if (found == nullptr) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  if (info->fMask & MIIM_STATE) info->fState = found->state;
  if (info->fMask & MIIM_ID) info->wID = found->id;
  if (info->fMask & MIIM_FTYPE) info->fType = found->type;
  if (info->fMask & MIIM_STRING) {
    if (info->dwTypeData != nullptr && info->cch > 0) {
      // One byte is kept for the terminator: with cch 5, a text of 8 bytes is cut to 4, and cch
      // comes back as 4. Without a buffer, or with cch 0, the full length is returned; it excludes
      // the terminator, so a buffer needs one byte more.
      const std::size_t n = std::min<std::size_t>(found->text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, found->text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = static_cast<UINT>(n);
    } else {
      info->cch = static_cast<UINT>(found->text.size());
    }
  }
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = MenuOrError(menu);
  if (m == nullptr) return -1;
  MenuItem* found = FindItem(m, item, (flags & MF_BYPOSITION) != 0);
  if (found == nullptr) return -1;
  const UINT previous = found->state & (MF_GRAYED | MF_DISABLED);
  // Only the two bits change. A state of 0x1000 (MFS_DEFAULT) with MF_GRAYED becomes 0x1001 and
  // the call returns 0; a following MF_ENABLED restores 0x1000 and returns 1. Since 0 means the
  // item was enabled, failure has to be -1.
  found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  if (m->owner != nullptr) InvalidateWindow(m->owner);
  return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* m = MenuOrError(menu);
  if (m == nullptr) return static_cast<UINT>(-1);
  MenuItem* found = FindItem(m, item, (flags & MF_BYPOSITION) != 0);
  return found != nullptr ? found->state : static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = MenuOrError(menu);
  return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = MenuOrError(menu);
  if (m == nullptr || position < 0) return static_cast<UINT>(-1);
  MenuItem* found = FindItem(m, static_cast<UINT>(position), true);
  return found != nullptr ? found->id : static_cast<UINT>(-1);
}

BOOL DestroyMenu(HMENU menu) {
  if (MenuOrError(menu) == nullptr) return FALSE;
  Menus().Remove(menu);
  return TRUE;
}

CMenu::~CMenu() {
  if (m_hMenu != nullptr) platform::DestroyMenu(m_hMenu);
}

BOOL CMenu::Attach(HMENU menu) {
  // Refuses a second menu, which would orphan the first, and a handle that is not live. It uses
  // Find directly, so the last error is left alone.
  if (m_hMenu != nullptr || Menus().Find(menu) == nullptr) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  const BOOL ok = platform::DestroyMenu(m_hMenu);
  // Forgotten whatever the result, so the destructor does not try the same handle again.
  m_hMenu = nullptr;
  return ok;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
  // A failure's -1 becomes the largest UINT here, so callers must compare with (UINT)-1.
  return static_cast<UINT>(platform::EnableMenuItem(m_hMenu, item, flags));
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  return platform::GetMenuState(m_hMenu, item, flags);
}
BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition) {
  return platform::GetMenuItemInfo(m_hMenu, item, byPosition, info);
}
int CMenu::GetMenuItemCount() const {
  return platform::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int position) const {
  return platform::GetMenuItemID(m_hMenu, position);
}

namespace detail {

std::unique_ptr<CMenu> MakeSystemMenu(HWND owner) {
  auto menu = std::make_unique<Menu>();
  menu->owner = owner;
  // Move is at position 0 and Close at position 1. In the texts, & marks the access key and the
  // tab sets off the shortcut, as Windows menus do. MFS_DEFAULT alone leaves Close enabled, since
  // MFS_ENABLED is 0.
  menu->items = {
      MenuItem{SC_MOVE, MFT_STRING, MFS_ENABLED, "移動(&M)"},
      MenuItem{SC_CLOSE, MFT_STRING, MFS_DEFAULT, "閉じる(&C)\tAlt+F4"},
  };
  auto object = std::make_unique<CMenu>();
  object->m_hMenu = Menus().Add<HMENU>(std::move(menu));
  return object;
}

}  // namespace detail
}  // namespace norvane::platform
