// CPropertySheet in wizard mode: the pages in the order they were added, one
// shown at a time, the wizard's buttons Back, Next (or Finish), Cancel and
// Help as child windows of the sheet, and DoModal running the modal loop.
//
// - PSM_SETWIZBUTTONS (posted, so it takes effect when the queue is pumped,
//   after the page change in progress; a later posting overrides an earlier
//   one): Back enabled with PSWIZB_BACK; PSWIZB_FINISH replaces Next by an
//   enabled Finish (PSWIZB_DISABLEDFINISH by a disabled one); otherwise Next
//   shows, enabled with PSWIZB_NEXT.
// - Cancel: the Cancel button (IDCANCEL), Escape, WM_CLOSE, and SC_CLOSE
//   from the system menu or Alt+F4 all ask the active page (OnQueryCancel)
//   and close the sheet with IDCANCEL when it agrees. While the Cancel button
//   is disabled, Escape and WM_CLOSE do nothing; while the system menu's
//   Close item is greyed, SC_CLOSE does nothing.
// - Finish closes the sheet with ID_WIZFINISH when OnWizardFinish agrees.
// - Help shows only with PSH_HASHELP (set by AddPage for a page with
//   PSP_HASHELP), enabled on pages with PSP_HASHELP.
// - In wizard mode the title bar shows the active page's caption.
// - Pages whose OnSetActive returns FALSE are skipped in the direction of
//   travel, as a wizard does.
// - A key or click acts only on the page it was made on: a page change drops
//   the input still queued and ends the input epoch of the page that was
//   shown (platform/win), so input posted for it later is dropped too.
// - Keys posted to the sheet (front_end.h) are handled by the modal loop:
//   Escape as Cancel, Enter as the focused push button or else Next/Finish,
//   Tab and Shift+Tab move the focus among the page's tab stops and the
//   sheet's buttons (an edit box reached by Tab gets its whole text
//   selected), Space clicks the focused button, Alt+F4 is SC_CLOSE; other
//   keys go to the focused control.
//
// The modal loop dispatches the thread's messages and, when the queue is
// empty, lets the front-end act (OnIdle) and then waits in WaitForWork until
// work arrives or the front-end's deadline passes. WM_QUIT ends the loop
// (DoModal returns -1) and is posted again for the outer loop.
#pragma once

#include <vector>

#include "platform/ui/property_page.h"
#include "platform/ui/window.h"

namespace norvane::platform {

struct PROPSHEETHEADER {
  DWORD dwSize = sizeof(PROPSHEETHEADER);
  DWORD dwFlags = PSH_PROPSHEETPAGE;
  HWND hwndParent = nullptr;
  const char* pszCaption = nullptr;
  UINT nPages = 0;
  UINT nStartPage = 0;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  DECLARE_DYNAMIC(CPropertySheet);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  PROPSHEETHEADER m_psh;

  // The page is not owned; it must outlive the sheet's window.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Before DoModal: the first page. During it: moves to the page (the old
  // page's OnKillActive may refuse). FALSE for a page that is not there.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  // Posts PSM_SETWIZBUTTONS.
  void SetWizardButtons(DWORD flags);

  // IDCANCEL, ID_WIZFINISH, or -1 when the sheet could not run (no pages, not
  // in wizard mode, a page's template missing, already running) or the loop
  // ended on WM_QUIT.
  virtual INT_PTR DoModal();
  // Ends the modal loop with `result` once the current message is handled.
  void EndDialog(int result);

  // After the first page is shown; TRUE.
  virtual BOOL OnInitDialog();

 protected:
  // The modal result becomes IDCANCEL and the message goes on to the default
  // handling, which treats it like the Cancel button.
  void OnClose();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int m_nModalResult = -1;

 private:
  BOOL CreateSheetWindow();
  void CreateButtons(const RECT& pageUnits);
  void ApplyWizardButtons(LPARAM flags);
  // Leaves the active page and shows page `index`; `direction` (+1 or -1)
  // is where to skip a page that refuses activation.
  BOOL ChangePage(int index, int direction);
  int IndexOfDialog(LRESULT dialogId) const;
  void Next();
  void Back();
  void Finish();
  void Cancel();
  void CancelIfCancelEnabled();
  void RunModalLoop();
  bool HandleDialogKey(const MSG& msg);
  void MoveFocus(bool backwards);
  void FocusFirstTabStop();
  void FocusControl(HWND control);
  std::vector<HWND> TabStops() const;
  void ShowButton(int id, bool show, bool enable);

  std::vector<CPropertyPage*> pages_;
  RECT pageArea_{0, 0, 0, 0};  // dialog units: the largest page
  int active_ = -1;
  bool ended_ = false;
};

}  // namespace norvane::platform
