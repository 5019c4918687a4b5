/*
 * Connects window handles with the C++ objects behind them and gives those objects their default
 * behaviour. A message enters at HandleMessage, goes through WindowProc to the message map and, if
 * no entry takes it, ends in DefWindowProc, which works on the object's state. Most of the public
 * methods go the other way, passing the object's handle to the platform functions. Creation fills
 * the state before it makes the handle and links it to the parent; WM_DESTROY undoes the link, and
 * only afterwards are the child objects freed.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/front_end.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_errors.h"

namespace norvane::platform {
namespace {

// Lists a window before its descendants. It follows the child lists, which shrink as windows are
// destroyed, so it has to run before the destruction. Children whose handle leads to no CWnd are
// passed over.
void CollectTree(CWnd* window, std::vector<CWnd*>* tree) {
  tree->push_back(window);
  for (HWND child : window->FrameworkState().children) {
    if (CWnd* w = CWnd::FromHandle(child)) CollectTree(w, tree);
  }
}

}  // namespace

namespace detail {

WindowState::WindowState() : background(GetSysColor(COLOR_BTNFACE)) {}
WindowState::~WindowState() = default;
WindowState::WindowState(WindowState&&) noexcept = default;
WindowState& WindowState::operator=(WindowState&&) noexcept = default;

// Null for a null handle and for one that leads to no CWnd. The state is part of the window
// object, so the pointer must not outlive that object.
WindowState* StateOf(HWND hwnd) {
  CWnd* window = CWnd::FromHandle(hwnd);
  return window != nullptr ? &window->FrameworkState() : nullptr;
}

// For callers that report failure through the last-error value; StateOf leaves that value alone.
WindowState* StateOrError(HWND hwnd) {
  WindowState* state = StateOf(hwnd);
  if (state == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return state;
}

}  // namespace detail

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    default:
      return RGB(0, 0, 0);
  }
}

// Converts position and size separately, not the right and bottom edges, so controls of equal size
// in dialog units are equally large in pixels wherever they stand.
RECT DialogRectToPixels(const RECT& u) {
  const LONG left = DialogUnitsToPixelsX(u.left);
  const LONG top = DialogUnitsToPixelsY(u.top);
  return RECT{left, top, left + DialogUnitsToPixelsX(u.right - u.left),
              top + DialogUnitsToPixelsY(u.bottom - u.top)};
}

// ---- CWnd ----

CWnd::CWnd() = default;

// The handle is destroyed only while it still leads to this object. The qualified call picks the
// version of this class, as the derived parts are already gone in a base destructor.
CWnd::~CWnd() {
  if (m_hWnd != nullptr && GetWindowProcedure(m_hWnd) == this) CWnd::DestroyWindow();
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const MessageMap* CWnd::GetThisMessageMap() {
  // Has no entries of its own and links to the map of CCmdTarget, where the search goes on.
  static constexpr MessageMap kMap{&CCmdTarget::GetThisMessageMap, {}};
  return &kMap;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  // The cast gives null for a window procedure that is not a CWnd.
  return dynamic_cast<CWnd*>(GetWindowProcedure(hwnd));
}

// Keeps the message being handled in current_ so that Default() can repeat it. Messages nest when
// a handler sends another one to the same window, so the outer message is put back afterwards;
// without that, a later Default() in the outer handler would work on the wrong message.
LRESULT CWnd::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG msg{hwnd, message, wParam, lParam, 0};
  const MSG* outer = current_;
  current_ = &msg;
  LRESULT result = 0;
  // Read before the handler runs, since the handler may itself hide or destroy the window.
  const bool shown = platform::IsWindowVisible(hwnd) != FALSE;
  if (message == WM_PAINT && !shown) {
    ValidateWindow(hwnd);  // hidden windows are not painted
  } else {
    result = WindowProc(message, wParam, lParam);
  }
  current_ = outer;
  if (message == WM_PAINT && shown) detail::NotifyWindowPainted(hwnd);
  // Comes after the handlers, which can still use m_hWnd and the state during WM_DESTROY.
  if (message == WM_DESTROY) Detach();
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
  // The id is read as signed so that negative ids match: 0xFFFF in the low word becomes -1, the
  // value of IDC_STATIC.
  const int id = message == WM_COMMAND ? static_cast<SHORT>(LOWORD(wParam)) : 0;
  const MessageMapEntry* entry = FindMessageEntry(message, code, id);
  if (entry == nullptr) return FALSE;
  *result = entry->invoke(*this, wParam, lParam);
  return TRUE;
}

// Works with the parameters of the original message, not with those the handler was given. Outside
// a message there is nothing to repeat and the result is 0.
LRESULT CWnd::Default() {
  if (current_ == nullptr) return 0;
  return DefWindowProc(current_->message, current_->wParam, current_->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      state_.text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateWindow(m_hWnd);
      return TRUE;
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      // wParam counts the terminator too: "Setup" with wParam 4 copies "Set", adds the zero and
      // returns 3. The test for 0 above keeps wParam - 1 from wrapping round.
      const std::size_t n = std::min<std::size_t>(state_.text.size(), wParam - 1);
      std::memcpy(buffer, state_.text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(state_.text.size());
    case WM_SETICON: {
      // The former icon is handed back to the sender and not freed here.
      HICON& slot = state_.icons[wParam == ICON_BIG ? 1 : 0];
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      InvalidateWindow(m_hWnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(state_.icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_ERASEBKGND:
      // A window without a surface has nothing to fill but still reports the background as erased.
      if (state_.surface) state_.surface->Fill(state_.background);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted, so the paint request does not
      // come back.
      BeginPaint(m_hWnd, &ps);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // A greyed or disabled Close item also refuses Alt+F4, as on Windows.
        CMenu* menu = GetSystemMenu(FALSE);
        const UINT state = menu ? menu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) : MF_ENABLED;
        // GetMenuState gives -1 for an item that is not there. All its bits are set, so without
        // the first test a missing Close item would look greyed and block closing.
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) != 0) return 0;
        // Sent as a message, so a WM_CLOSE handler in the map can still decide whether the window
        // goes.
        platform::SendMessage(m_hWnd, WM_CLOSE, 0, 0);
      }
      return 0;
    default:
      return 0;
  }
}

// Like the handlers below, ignores its argument, because Default() takes the parameters from the
// current message. An override that calls its base version thus gets the default behaviour.
int CWnd::OnCreate(LPCREATESTRUCT) {
  return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
  Default();
}
void CWnd::OnPaint() {
  Default();
}
void CWnd::OnTimer(UINT_PTR) {
  Default();
}
void CWnd::OnClose() {
  Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
  Default();
}

// Fails if the object already has a live window or the parent is not a framework window. Both are
// checked before the state is touched, so a failed call leaves it as it was.
BOOL CWnd::CreateFrameworkWindow(const WindowParams& params) {
  if (m_hWnd != nullptr && GetWindowProcedure(m_hWnd) == this) return FALSE;
  detail::WindowState* parentState = nullptr;
  if (params.parent != nullptr) {
    parentState = detail::StateOrError(params.parent);
    if (parentState == nullptr) return FALSE;
  }
  // An object can be used again once its window is gone; starting from a fresh state drops the
  // children, icons and owned objects of the earlier window.
  state_ = detail::WindowState{};
  state_.cls = params.cls;
  state_.text = params.text != nullptr ? params.text : "";
  state_.style = params.style;
  state_.exStyle = params.exStyle;
  state_.id = params.id;
  state_.rect = params.rect;
  state_.dialogRect = params.dialogRect;
  if (params.withSurface) {
    state_.surface =
        std::make_unique<Surface>(params.rect.right - params.rect.left,
                                  params.rect.bottom - params.rect.top, state_.background);
  }
  m_hWnd = CreateWindowHandle(this, params.parent);
  // Children are listed in order of creation.
  if (parentState != nullptr) parentState->children.push_back(m_hWnd);
  InvalidateWindow(m_hWnd);
  return TRUE;
}

// Takes over ownership only; the child list of the window is not changed. The returned pointer is
// good until DestroyWindow or a new creation empties the owned list.
CWnd* CWnd::AdoptChild(std::unique_ptr<CWnd> child) {
  state_.owned.push_back(std::move(child));
  return state_.owned.back().get();
}

// Leaves the owned objects alone, because DestroyWindow still has to collect them from the state.
// With m_hWnd null, a second DestroyWindow returns FALSE at once.
void CWnd::Detach() {
  const HWND hwnd = m_hWnd;
  if (detail::WindowState* parent = detail::StateOf(platform::GetParent(hwnd))) {
    std::erase(parent->children, hwnd);
    InvalidateWindow(platform::GetParent(hwnd));
  }
  detail::ForgetFocus(hwnd);
  state_.systemMenu.reset();
  m_hWnd = nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr || GetWindowProcedure(m_hWnd) != this) return FALSE;
  std::vector<CWnd*> tree;
  // Pointers to the objects are gathered first, as the handles and child lists no longer lead to
  // them once the windows are destroyed.
  CollectTree(this, &tree);
  platform::DestroyWindow(m_hWnd);
  // Every window of the tree is gone: the objects they made can go too. They
  // are moved out first, since freeing one frees the objects it owns.
  std::vector<std::unique_ptr<CWnd>> released;
  for (CWnd* window : tree) {
    for (auto& owned : window->state_.owned) released.push_back(std::move(owned));
    window->state_.owned.clear();
  }
  return TRUE;
}

void CWnd::SetWindowText(const char* text) {
  platform::SetWindowText(m_hWnd, text);
}
int CWnd::GetWindowText(char* buffer, int maxCount) const {
  return platform::GetWindowText(m_hWnd, buffer, maxCount);
}
// Reads the state directly and sends no WM_GETTEXT, so a handler for that message has no say here.
// Without a window the text is empty.
void CWnd::GetWindowText(std::string& text) const {
  detail::WindowState* state = detail::StateOf(m_hWnd);
  text = state != nullptr ? state->text : std::string();
}
int CWnd::GetWindowTextLength() const {
  return platform::GetWindowTextLength(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
  return platform::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
  return platform::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::ShowWindow(int command) {
  return platform::ShowWindow(m_hWnd, command);
}
BOOL CWnd::IsWindowVisible() const {
  return platform::IsWindowVisible(m_hWnd);
}
DWORD CWnd::GetStyle() const {
  return static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
  return static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_EXSTYLE));
}
// Bits are removed first and then added, so a bit in both sets ends up set: 0x5 without 0x1 and
// with 0x2 gives 0x6. FALSE means the style was already as asked; the last parameter is not used.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  const DWORD style = GetStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  const DWORD style = GetExStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
  return TRUE;
}
int CWnd::GetDlgCtrlID() const {
  return platform::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::GetDlgItem(int id) const {
  return FromHandle(platform::GetDlgItem(m_hWnd, id));
}
CWnd* CWnd::GetParent() const {
  return FromHandle(platform::GetParent(m_hWnd));
}
CWnd* CWnd::SetFocus() {
  return FromHandle(platform::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
  return FromHandle(platform::GetFocus());
}
void CWnd::GetClientRect(RECT* rect) const {
  platform::GetClientRect(m_hWnd, rect);
}
void CWnd::Invalidate(BOOL erase) {
  InvalidateRect(m_hWnd, nullptr, erase);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return platform::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return platform::PostMessage(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* timerProc) {
  if (timerProc != nullptr) return 0;  // timer callbacks are not part of this framework
  return platform::SetTimer(m_hWnd, id, elapse);
}
BOOL CWnd::KillTimer(UINT_PTR id) {
  return platform::KillTimer(m_hWnd, id);
}

// The menu is made at the first request and kept, so changes to it last. Reverting drops it and
// returns null; the next call builds a new one. Pointers obtained earlier are invalid after a
// revert or once the window is destroyed.
CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  detail::WindowState* state = detail::StateOrError(m_hWnd);
  if (state == nullptr || (state->style & WS_SYSMENU) == 0) return nullptr;
  if (revert) {
    state->systemMenu.reset();
    return nullptr;
  }
  if (!state->systemMenu) state->systemMenu = detail::MakeSystemMenu(m_hWnd);
  return state->systemMenu.get();
}

// Goes through a message, so a handler for WM_SETICON sees the change; the result is the icon used
// before.
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}
HICON CWnd::GetIcon(BOOL bigIcon) const {
  return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
}

}  // namespace norvane::platform
