// Menus: the system menu of the sheet, with its Close item, read and changed
// by command or by position as on Windows (GetSystemMenu, GetMenuItemInfo,
// EnableMenuItem). A greyed or disabled Close item makes the window refuse
// SC_CLOSE, and so Alt+F4 and the title bar's close button; the front-ends
// show it greyed.
#pragma once

#include <memory>

#include "platform/ui/message_map.h"
#include "platform/ui/ui_types.h"

namespace norvane::platform {

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MFS_ENABLED = 0x0000;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_DISABLED = 0x0003;
inline constexpr UINT MFS_CHECKED = 0x0008;
inline constexpr UINT MFS_HILITE = 0x0080;
inline constexpr UINT MFS_DEFAULT = 0x1000;
inline constexpr UINT MFT_STRING = 0x0000;
inline constexpr UINT MFT_SEPARATOR = 0x0800;
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_FTYPE = 0x0100;

struct MENUITEMINFO {
  UINT cbSize = sizeof(MENUITEMINFO);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  char* dwTypeData = nullptr;  // MIIM_STRING: the buffer; nullptr asks for the length
  UINT cch = 0;                // MIIM_STRING: the buffer's size, then the text's length
};
using LPMENUITEMINFO = MENUITEMINFO*;

// `revert` FALSE: the window's copy of its system menu, made on first use;
// TRUE: drops the copy and returns nullptr.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
// Sets the item's MF_GRAYED and MF_DISABLED bits from `flags` (by command
// unless MF_BYPOSITION; other bits are ignored). Returns the previous bits,
// or -1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's state bits, or (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
BOOL DestroyMenu(HMENU menu);

class CMenu : public CObject {
 public:
  CMenu() = default;
  ~CMenu() override;  // destroys the attached menu
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL DestroyMenu();

  UINT EnableMenuItem(UINT item, UINT flags);
  UINT GetMenuState(UINT item, UINT flags) const;
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
};

namespace detail {
// The system menu of a dialog-framed window: Move and Close (the default item).
std::unique_ptr<CMenu> MakeSystemMenu(HWND owner);
}  // namespace detail

}  // namespace norvane::platform
