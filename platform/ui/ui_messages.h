// Window messages of the framework's windows and controls, with their
// documented values: buttons, edit boxes, progress bars, animation controls,
// property sheets, and the system menu's commands.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/types.h"

namespace norvane::platform {

inline constexpr UINT WM_GETICON = 0x007F;
// With Alt held, keys arrive under this number instead of WM_KEYDOWN; the sheet's key handling has
// to accept both to see Alt+F4.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;

// Icons of WM_SETICON / WM_GETICON.
inline constexpr WPARAM ICON_SMALL = 0;
// CWnd::DefWindowProc takes every other value as the small icon.
inline constexpr WPARAM ICON_BIG = 1;

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
// A flag, to be tested with a mask, unlike the check values above, which are plain numbers.
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr UINT BST_FOCUS = 0x0008;
inline constexpr UINT BN_CLICKED = 0;

// Edit boxes.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
// A notification, not a message: it travels in the high word of WM_COMMAND's wParam, where
// CWnd::OnWndMsg reads it.
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;

// Progress bars.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
struct PBRANGE {
  int iLow = 0;
  int iHigh = 0;
};

// Animation controls.
inline constexpr UINT ACM_OPEN = WM_USER + 100;
inline constexpr UINT ACM_PLAY = WM_USER + 101;
inline constexpr UINT ACM_STOP = WM_USER + 102;
inline constexpr UINT ACM_ISPLAYING = WM_USER + 104;

// Property sheets.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
// The PSWIZB values are bits and can be combined: Back and Next together are 0x3.
inline constexpr LPARAM PSWIZB_BACK = 0x1;
inline constexpr LPARAM PSWIZB_NEXT = 0x2;
inline constexpr LPARAM PSWIZB_FINISH = 0x4;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x8;
// The PSBTN values name one button each and are not bits; Next is 1 here but 0x2 as PSWIZB_NEXT.
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_WIZARD = 0x0020;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSP_DEFAULT = 0x0000;
// Equal to PSH_WIZARD, so page flags and sheet flags must not be mixed; the sheet's own help flag
// is 0x0200.
inline constexpr DWORD PSP_HASHELP = 0x0020;

// The wizard's own buttons, children of the sheet.
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// System-menu commands.
inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_CLOSE = 0xF060;

}  // namespace norvane::platform
