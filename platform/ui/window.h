// CWnd: a window of the framework, and the window functions of Win32 that
// the pages and the front-ends use (text, style, enabled and visible state,
// control ids, focus, children).
//
// Every window of the framework is a platform window (platform/win) whose
// procedure is a CWnd: the sheet and the pages are the program's own objects,
// the controls are objects that the framework makes from the dialog template.
// A CWnd that is not a window's procedure is a wrapper: the member objects
// that dialog-data exchange binds to a template's controls (CStatic, CButton,
// ...) are wrappers that hold the control's handle and talk to it with
// messages, as on Windows. CWnd::FromHandle gives the procedure object, so a
// page reaches its sheet with GetParent() and checks its class with
// dynamic_cast or IsKindOf.
//
// The window tree is the truth: a front-end draws it and feeds it input; it
// never holds state of its own. Everything here runs on the user-interface
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/message_map.h"
#include "platform/ui/surface.h"
#include "platform/ui/ui_messages.h"
#include "platform/ui/ui_types.h"
#include "platform/win/win.h"

namespace norvane::platform {

class CMenu;
class CWnd;

// What kind of window it is, for the front-ends (Windows' window class).
enum class WindowClass { Generic, Sheet, Page, Static, Button, Edit, Progress, Animation };

// Dialog units: the dialog font's base units are 6 × 12 pixels, so one
// horizontal unit (a quarter of the base width) and one vertical unit (an
// eighth of the base height) are both 1.5 pixels; fractions are dropped.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 12;
constexpr LONG DialogUnitsToPixelsX(int units) {
  return units * kDialogBaseUnitX / 4;
}
constexpr LONG DialogUnitsToPixelsY(int units) {
  return units * kDialogBaseUnitY / 8;
}
// A template rectangle: position and size are each converted, as the dialog
// manager does.
RECT DialogRectToPixels(const RECT& units);

namespace detail {

// The state of one window, held by its procedure object.
struct WindowState {
  WindowState();
  ~WindowState();
  WindowState(WindowState&&) noexcept;
  WindowState& operator=(WindowState&&) noexcept;
  WindowClass cls = WindowClass::Generic;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  RECT rect{};                 // pixels, in the parent's client area
  RECT dialogRect{};           // dialog units, as a template gave them (all 0 without one)
  std::vector<HWND> children;  // in creation order: the template's order
  std::unique_ptr<Surface> surface;
  COLORREF background;
  HICON icons[2]{};  // ICON_SMALL, ICON_BIG
  std::unique_ptr<CMenu> systemMenu;
  std::vector<std::unique_ptr<CWnd>> owned;  // children this window made: controls, buttons
};

// nullptr unless `hwnd` is a live window of the framework.
WindowState* StateOf(HWND hwnd);
// The same, setting ERROR_INVALID_WINDOW_HANDLE for nullptr.
WindowState* StateOrError(HWND hwnd);
// A destroyed window loses the focus without messages.
void ForgetFocus(HWND hwnd);

}  // namespace detail

class CWnd : public CCmdTarget, public WindowProcedure {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  DECLARE_DYNAMIC(CWnd);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The procedure object of a framework window; nullptr for anything else.
  static CWnd* FromHandle(HWND hwnd);

  void SetWindowText(const char* text);
  int GetWindowText(char* buffer, int maxCount) const;
  void GetWindowText(std::string& text) const;
  int GetWindowTextLength() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const;
  CWnd* GetDlgItem(int id) const;
  CWnd* GetParent() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void GetClientRect(RECT* rect) const;
  void Invalidate(BOOL erase = TRUE);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Window timers without callback: `timerProc` must be nullptr.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* timerProc);
  BOOL KillTimer(UINT_PTR id);

  // The window's copy of the system menu (made on first use); with `revert`
  // the copy is dropped and nullptr returned. nullptr for a window without
  // WS_SYSMENU. The object lives as long as the window.
  CMenu* GetSystemMenu(BOOL revert) const;
  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const;

  // A modal message box owned by this window; `caption` nullptr: the
  // application's name.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = 0);

  // Destroys the window and its children (each gets WM_DESTROY), then frees
  // the child objects that the windows of the tree made. FALSE when this
  // object is not a live window's procedure.
  virtual BOOL DestroyWindow();

  // The platform's entry: dispatches to WindowProc.
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) final;

  // Framework use: the state of the window this object is the procedure of.
  detail::WindowState& FrameworkState() { return state_; }

  struct WindowParams {
    HWND parent = nullptr;
    WindowClass cls = WindowClass::Generic;
    const char* text = "";
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    RECT rect{};
    RECT dialogRect{};
    bool withSurface = false;
  };
  // Framework use: makes this object the procedure of a new window. No
  // message is sent.
  BOOL CreateFrameworkWindow(const WindowParams& params);
  // Framework use: takes ownership of a child object whose window this window's tree holds.
  CWnd* AdoptChild(std::unique_ptr<CWnd> child);

 protected:
  // The message map first, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window class's own behaviour (the sheet's, a button's, ...).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // DefWindowProc with the message being handled.
  LRESULT Default();

  // Default handlers, for derived classes' message maps to call.
  int OnCreate(LPCREATESTRUCT createStruct);
  void OnDestroy();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnSysCommand(UINT command, LPARAM lParam);

 private:
  void Detach();

  detail::WindowState state_;
  const MSG* current_ = nullptr;
};

// The Win32 window functions, on framework windows. A handle that is not a
// live framework window fails and sets ERROR_INVALID_WINDOW_HANDLE.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
// Returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Returns nonzero when the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// The window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// The thread's focus window; SetFocus sends WM_KILLFOCUS to the old one and
// WM_SETFOCUS to the new one and returns the old one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Dialog units to pixels, for a rectangle of dialog `dialog`.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// For the front-ends: what to draw.
WindowClass GetWindowClass(HWND hwnd);
std::vector<HWND> GetChildWindows(HWND hwnd);
// The template rectangle of a page or a control, in dialog units.
BOOL GetDialogRect(HWND hwnd, RECT* rect);
// The page's (or animation control's) pixels; nullptr for windows without.
const Surface* GetWindowSurface(HWND hwnd);
// Can the user reach it: it and all its ancestors visible and enabled.
bool IsWindowInteractive(HWND hwnd);

}  // namespace norvane::platform
