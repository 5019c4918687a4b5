// Dialog-data exchange: binds the page's member objects to its template's
// controls when the page's window is initialised (DoDataExchange, called by
// UpdateData from OnInitDialog).
//
//   void CMyPage::DoDataExchange(CDataExchange* dx) {
//     CPropertyPage::DoDataExchange(dx);
//     DDX_Control(dx, 1014, m_progress);
//   }
//
// A control that is missing, or of another kind than the member (a CButton
// bound to a static text), fails the exchange: UpdateData returns FALSE and
// the member stays unbound. (Failures are returned here, not thrown.)
#pragma once

#include "platform/ui/window.h"

namespace norvane::platform {

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

  void Fail() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// Binds `control` to the dialog's control `id`, once: a member bound to a
// live window keeps it.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

}  // namespace norvane::platform
