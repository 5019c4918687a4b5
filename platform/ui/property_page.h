// CPropertyPage: one page of the wizard, made from its dialog template when
// the sheet first shows it. Its window lives until the sheet closes, so the
// controls keep their state while the user moves back and forth.
//
// Creation of the page's window: WM_CREATE (OnCreate; -1 fails the creation
// and the page is not shown), then the template's controls, then
// WM_INITDIALOG (OnInitDialog, whose base runs the dialog-data exchange).
// The page's surface has the template's size in pixels and is erased to the
// dialog colour before every paint; the controls are child windows.
//
// The sheet calls the page's notifications (PSN_* on Windows) as virtual
// operations: OnSetActive and OnKillActive around every page change,
// OnWizardNext / OnWizardBack (0: the next / previous page, -1: stay, any
// other value: the dialog id of the page to go to), OnWizardFinish (TRUE
// closes the sheet), OnQueryCancel (TRUE lets the sheet close).
#pragma once

#include <string>

#include "platform/ui/data_exchange.h"
#include "platform/ui/window.h"

namespace norvane::platform {

struct PROPSHEETPAGE {
  DWORD dwSize = sizeof(PROPSHEETPAGE);
  DWORD dwFlags = 0;
  LPCSTR pszTemplate = nullptr;  // MAKEINTRESOURCE(dialog id)
};

class CPropertyPage : public CWnd {
 public:
  // PSP_HASHELP is set, as the framework does for an application with help;
  // a program without help clears it.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  ~CPropertyPage() override;

  DECLARE_DYNAMIC(CPropertyPage);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  PROPSHEETPAGE m_psp;

  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  virtual BOOL OnInitDialog();     // UpdateData(FALSE); TRUE
  virtual BOOL OnSetActive();      // TRUE
  virtual BOOL OnKillActive();     // UpdateData(TRUE)
  virtual BOOL OnQueryCancel();    // TRUE
  virtual LRESULT OnWizardNext();  // 0
  virtual LRESULT OnWizardBack();  // 0
  virtual BOOL OnWizardFinish();   // TRUE

  UINT GetTemplateId() const { return templateId_; }
  // The template's caption (known once the window exists).
  const std::string& GetCaption() const { return caption_; }

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertySheet;
  // Makes the page's window in the sheet: template, WM_CREATE, controls,
  // WM_INITDIALOG. FALSE (and no window) when any of it fails. The window
  // fills `area` (dialog units), the sheet's page area, as a property sheet
  // sizes every page to its largest one; never smaller than the template.
  BOOL CreatePage(HWND sheet, const RECT& area);

  UINT templateId_;
  std::string caption_;
};

}  // namespace norvane::platform
