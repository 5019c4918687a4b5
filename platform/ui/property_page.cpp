/*
 * Builds a wizard page's window from its dialog template and gives the default answers to the
 * sheet's notifications. CreatePage makes the frame, sends WM_CREATE, adds the controls and sends
 * WM_INITDIALOG, which DefWindowProc turns into OnInitDialog and so into the first data exchange.
 * The exchange runs the other way in OnKillActive, where a failure keeps the user on the page.
 */
#include "platform/ui/property_page.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"

namespace norvane::platform {
namespace {

WindowClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
      return WindowClass::Static;
    case ControlKind::Button:
      return WindowClass::Button;
    case ControlKind::Edit:
      return WindowClass::Edit;
    case ControlKind::Progress:
      return WindowClass::Progress;
    case ControlKind::Animation:
      return WindowClass::Animation;
  }
  return WindowClass::Generic;
}

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT) : templateId_(templateId) {
  m_psp.dwFlags = PSP_HASHELP;
  // The resource name holds only 16 bits of the id, while templateId_ keeps the full value that
  // the sheet compares when a page names its successor.
  m_psp.pszTemplate = MAKEINTRESOURCE(static_cast<WORD>(templateId));
}

CPropertyPage::~CPropertyPage() {
  DestroyWindow();
}

IMPLEMENT_DYNAMIC(CPropertyPage, CWnd)

const MessageMap* CPropertyPage::GetThisMessageMap() {
  static constexpr MessageMap kMap{&CWnd::GetThisMessageMap, {}};
  return &kMap;
}

void CPropertyPage::DoDataExchange(CDataExchange*) {}

BOOL CPropertyPage::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.failed() ? FALSE : TRUE;
}

BOOL CPropertyPage::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
  return TRUE;
}
BOOL CPropertyPage::OnKillActive() {
  return UpdateData(TRUE);
}
BOOL CPropertyPage::OnQueryCancel() {
  return TRUE;
}
LRESULT CPropertyPage::OnWizardNext() {
  return 0;
}
LRESULT CPropertyPage::OnWizardBack() {
  return 0;
}
BOOL CPropertyPage::OnWizardFinish() {
  return TRUE;
}

LRESULT CPropertyPage::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CPropertyPage::CreatePage(HWND sheet, const RECT& area) {
  const std::optional<DialogTemplate> t =
      LoadDialogTemplate(AfxGetResourceHandle(), m_psp.pszTemplate);
  if (!t) return FALSE;
  caption_ = t->caption;
  // As a property sheet does, the page becomes a plain child: no frame, not
  // disabled, hidden until the sheet shows it.
  const DWORD style =
      (t->style | WS_CHILD) & ~(WS_POPUP | WS_DISABLED | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
  // Each axis takes the larger size: a template of 200 by 100 in an area of 250 by 90 gives 250 by
  // 100.
  const RECT units{0, 0, std::max<LONG>(t->cx, area.right - area.left),
                   std::max<LONG>(t->cy, area.bottom - area.top)};
  WindowParams params;
  params.parent = sheet;
  params.cls = WindowClass::Page;
  params.text = caption_.c_str();
  params.style = style;
  params.exStyle = t->exStyle;
  params.rect = DialogRectToPixels(units);
  params.dialogRect = units;
  params.withSurface = true;
  if (!CreateFrameworkWindow(params)) return FALSE;

  CREATESTRUCT create;
  create.hInstance = AfxGetInstanceHandle();
  create.hwndParent = sheet;
  create.cx = params.rect.right;
  create.cy = params.rect.bottom;
  create.style = static_cast<LONG>(style);
  create.lpszName = caption_.c_str();
  create.dwExStyle = t->exStyle;
  // The controls do not exist yet, so a WM_CREATE handler cannot reach them; work on controls
  // belongs in OnInitDialog.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  for (const ControlTemplate& c : t->controls) {
    std::unique_ptr<CWnd> control = detail::MakeControl(c.kind);
    if (!control) continue;
    // The template stores position and size, the rectangle wants edges: x 10 with cx 50 gives a
    // right edge of 60.
    const RECT cu{c.x, c.y, c.x + c.cx, c.y + c.cy};
    WindowParams cs;
    cs.parent = m_hWnd;
    cs.cls = ClassOf(c.kind);
    cs.text = c.text.c_str();
    cs.style = c.style | WS_CHILD;
    cs.exStyle = c.exStyle;
    cs.id = c.id;
    cs.rect = DialogRectToPixels(cu);
    cs.dialogRect = cu;
    cs.withSurface = c.kind == ControlKind::Animation;
    // Ownership moves here, so `control` must not be used below; `made` is the pointer to work
    // with.
    CWnd* made = AdoptChild(std::move(control));
    // One control that cannot be made discards the whole page, so the sheet never shows a partly
    // built one.
    if (!made->CreateFrameworkWindow(cs)) {
      DestroyWindow();
      return FALSE;
    }
  }
  // Sent last, because the data exchange it starts needs the controls in place.
  SendMessage(WM_INITDIALOG, 0, 0);
  return TRUE;
}

}  // namespace norvane::platform
