/*
 * Binds a page's member object to a template control by sharing its window handle, after checking
 * that the control's runtime class fits.
 */
#include "platform/ui/data_exchange.h"

namespace norvane::platform {

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (dx == nullptr || dx->m_pDlgWnd == nullptr) return;
  if (control.m_hWnd != nullptr && IsWindow(control.m_hWnd)) return;
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr || !item->IsKindOf(control.GetRuntimeClass())) {
    dx->Fail();
    return;
  }
  // Only the handle is copied; the dialog's own control object stays in place.
  control.m_hWnd = item->m_hWnd;
}

}  // namespace norvane::platform
