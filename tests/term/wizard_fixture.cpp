/*
 * Builds a four-page wizard from in-memory dialog templates and scripts it through callbacks. The
 * sheet's constructor only stores the hooks; they run later, as pages become active, controls send
 * commands or a test posts a message. Agreeing on the consent page offers Next, the progress page
 * then locks navigation until WM_TEST_DONE arrives, and the closing page leaves Finish alone.
 * Template ids and control ids tie the two halves together, so a change to a template must be
 * matched in the hooks.
 */
#include "tests/term/wizard_fixture.h"

#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"

namespace norvane::platform::term::testing {
namespace {

// OnBusyTimer swallows this id, so a script that waits for a timer of its own must use another.
constexpr UINT_PTR kBusyTimer = 77;

DialogTemplate Page(WORD id, SHORT cx, SHORT cy, std::vector<ControlTemplate> controls) {
  // A title bar shows "&" as it is.
  return testsupport::PageTemplate(id, cx, cy, std::move(controls), "テストウィザード & 1");
}

ControlTemplate Text(int id, SHORT x, SHORT y, SHORT cx, SHORT cy, const char* text,
                     DWORD style = SS_LEFT, DWORD exStyle = 0) {
  return {ControlKind::Static, id, WS_VISIBLE | style, exStyle, x, y, cx, cy, text};
}

std::vector<DialogTemplate> Templates() {
  return {
      Page(201, 263, 109,
           {Text(1001, 60, 6, 199, 40,
                 "テストウィザードへようこそ。\r\n続けるには「次へ」を押してください。"),
            Text(1002, 60, 60, 56, 13, "1-2", SS_CENTER, WS_EX_CLIENTEDGE)}),
      Page(202, 271, 186,
           {{ControlKind::Edit, 1007,
             WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0,
             60, 6, 211, 165, ""},
            {ControlKind::Button, 1005, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 105, 173, 43, 10,
             "同意する"},
            {ControlKind::Button, 1006, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 172, 173,
             49, 10, "同意しない"},
            {ControlKind::Button, IDC_STATIC, WS_GROUP | BS_GROUPBOX, 0, 79, 167, 154, 17, ""}}),
      Page(203, 270, 175,
           {Text(1015, 60, 6, 200, 20, "処理中です。\r\nしばらくお待ちください。"),
            {ControlKind::Progress, 1014, WS_VISIBLE | WS_BORDER, 0, 60, 60, 200, 12, ""},
            Text(1001, 150, 80, 30, 8, "0%")}),
      Page(204, 270, 133, {Text(IDC_STATIC, 60, 6, 135, 8, "処理が終わりました。")}),
  };
}

}  // namespace

WizardResources::WizardResources() {
  for (const DialogTemplate& t : Templates()) resources_.Dialog(t);
  // The templates go in before the module is installed. The module it replaces is put back by the
  // destructor, so nested instances must end in reverse order.
  previous_ = InstallResourceModule(resources_.Module());
}

WizardResources::~WizardResources() {
  InstallResourceModule(previous_);
}

std::string AgreementText() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += "第" + std::to_string(i) +
            "条　お客様は、本ソフトウェアを本電話機のバージョンアップの目的にのみ使用できます。"
            "\r\n";
  }
  return text;
}

// ---- the page ----

WizardPage::WizardPage(UINT templateId) : ScriptedPage(templateId) {
  // The hook captures this, so the page must stay at its address.
  paint = [this] { Paint(); };
}

const MessageMap* WizardPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&WizardPage::OnBusyTimer>(WM_TIMER),
      OnMessage<&WizardPage::OnDone>(WM_TEST_DONE),
  };
  static constexpr MessageMap kMap{&ScriptedPage::GetThisMessageMap, kEntries};
  return &kMap;
}

BOOL WizardPage::OnSetActive() {
  // The flag is read only here: setting it on a page already shown does nothing until the page is
  // next activated.
  if (busyTimer) SetTimer(kBusyTimer, 0, nullptr);
  return ScriptedPage::OnSetActive();
}

// The busy timer only keeps the queue busy: not logged, not passed on.
void WizardPage::OnBusyTimer(UINT_PTR id) {
  if (id != kBusyTimer) OnTimer(id);
}

void WizardPage::Paint() {
  // The begin and end calls run even without a picture, because they validate the window;
  // otherwise WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (paintsPicture) {
    // A picture 24 pixels wide and 48 high at the top left: red above, blue
    // below, with a white band in the middle that leaves the page showing.
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 24; ++x) {
        // White marks pixels to skip: rows 0 to 19 are red, 20 to 27 are left alone, 28 to 47 are
        // blue.
        const COLORREF c = y < 20 ? RGB(200, 0, 0) : y < 28 ? RGB(255, 255, 255) : RGB(0, 0, 200);
        if (c != RGB(255, 255, 255)) SetPixel(dc, x, y, c);
      }
    }
  }
  EndPaint(m_hWnd, &ps);
}

LRESULT WizardPage::OnDone(WPARAM, LPARAM) {
  if (done) done();
  return 0;
}

// ---- the sheet ----

WizardSheet::WizardSheet() : CPropertySheet("テスト") {
  SetWizardMode();
  // The order of adding gives the pages their indexes, which must agree with kWelcome to kClosing.
  for (WizardPage* page : {&welcome, &consent, &progress, &closing}) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    AddPage(page);
  }
  m_psh.dwFlags &= ~PSH_HASHELP;

  welcome.paintsPicture = true;
  welcome.setActive = [this] {
    SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
  };
  welcome.queryCancel = [this] {
    const int answer = welcome.MessageBox("中断しますか？", "終了確認",
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    log.push_back(answer == IDYES ? "cancel: yes" : "cancel: no");
    return answer == IDYES ? TRUE : FALSE;
  };

  consent.initDialog = [this] {
    consent.GetDlgItem(1007)->SetWindowText(AgreementText().c_str());
    return TRUE;
  };
  consent.setActive = [this] {
    SetWizardButtons(PSWIZB_BACK);
    // The radio button is read again at each activation, so a user who agreed and comes back still
    // gets Next.
    if (static_cast<CButton*>(consent.GetDlgItem(1005))->GetCheck() == BST_CHECKED) {
      SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    }
    return TRUE;
  };
  consent.command = [this](int id, UINT code) {
    // This test comes before the cast: the edit box can send commands too, but its codes differ
    // from BN_CLICKED.
    if (code != BN_CLICKED) return;
    if (static_cast<CButton*>(consent.GetDlgItem(id))->GetCheck() != BST_CHECKED) return;
    SetWizardButtons(id == 1005 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
  };

  progress.setActive = [this] {
    progressWindow = progress.m_hWnd;
    EnableNavigation(false);
    return TRUE;
  };
  // Refuses a cancel that gets past the disabled button.
  progress.queryCancel = [] { return FALSE; };
  progress.done = [this] {
    static_cast<CProgressCtrl*>(progress.GetDlgItem(1014))->SetPos(100);
    // The lock must lift before the page changes. Activating the closing page runs FinishOnly, and
    // a later unlock would enable Cancel again and replace Finish with Back and Next.
    EnableNavigation(true);
    SetActivePage(kClosing);
  };

  closing.setActive = [this] {
    log.push_back("closing page");
    FinishOnly();
    return TRUE;
  };
  closing.wizardFinish = [this] {
    const int answer = closing.MessageBox("ご注意：\r\n電源を入れなおしてください。", nullptr,
                                          MB_OK | MB_ICONEXCLAMATION);
    log.push_back(answer == IDOK ? "notice: ok" : "notice: ?");
    return TRUE;
  };
}

const MessageMap* WizardSheet::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&WizardSheet::OnBailOut>(WM_TEST_BAIL_OUT),
  };
  static constexpr MessageMap kMap{&CPropertySheet::GetThisMessageMap, kEntries};
  return &kMap;
}

void WizardSheet::EnableNavigation(bool enable) {
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(enable ? TRUE : FALSE);
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    MENUITEMINFO info;
    info.fMask = MIIM_STATE;
    if (menu->GetMenuItemInfo(SC_CLOSE, &info, FALSE)) {
      // Only these two bits change in the state passed on: 0 becomes 3 when locking, and 3 becomes
      // 0 when lifting.
      const UINT off = MF_GRAYED | MF_DISABLED;
      menu->EnableMenuItem(SC_CLOSE,
                           MF_BYCOMMAND | (enable ? info.fState & ~off : info.fState | off));
    }
  }
  SetWizardButtons(enable ? PSWIZB_BACK | PSWIZB_NEXT : 0);
}

void WizardSheet::FinishOnly() {
  SetWizardButtons(PSWIZB_FINISH);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  }
}

LRESULT WizardSheet::OnBailOut(WPARAM, LPARAM) {
  // Ends the sheet directly, not through Cancel, which the progress page refuses.
  EndDialog(-1);
  return 0;
}

}  // namespace norvane::platform::term::testing
