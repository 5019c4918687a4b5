/*
 * Runs a modal wizard over pages that belong to the caller. DoModal makes the sheet and its
 * buttons, shows the start page, disables the parent and runs the message loop, then undoes all of
 * it. Button clicks reach DefWindowProc as WM_COMMAND, which asks the active page for its answer
 * and leads to ChangePage or EndDialog. The methods share active_, the index of the page shown, or
 * -1 while there is none. Pages should be added before DoModal, which measures them once to size
 * the sheet.
 */
#include "platform/ui/property_sheet.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/front_end.h"
#include "platform/ui/ui_errors.h"

namespace norvane::platform {
namespace {

// The button row under the pages, in dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

struct SheetButton {
  int id;
  const char* text;
};
// The order matters: CreateButtons pairs each entry with the rectangle at the same index in
// `placed`.
constexpr SheetButton kButtons[] = {
    {ID_WIZBACK, "< 戻る(&B)"}, {ID_WIZNEXT, "次へ(&N) >"}, {ID_WIZFINISH, "完了"},
    {IDCANCEL, "キャンセル"},   {IDHELP, "ヘルプ"},
};

}  // namespace

// Only the caption pointer is stored, so the text must live until DoModal has made the window. The
// parent's handle is read here too, so its window must already exist for DoModal to disable it.
CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage) {
  m_psh.pszCaption = caption;
  m_psh.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
  m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
  DestroyWindow();
}

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

const MessageMap* CPropertySheet::GetThisMessageMap() {
  static constexpr MessageMap kMap{&CWnd::GetThisMessageMap, {}};
  return &kMap;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page == nullptr) return;
  pages_.push_back(page);
  m_psh.nPages = static_cast<UINT>(pages_.size());
  // The page's flag is read once, at this call; a page that clears PSP_HASHELP later does not take
  // the Help button away from the sheet.
  if (page->m_psp.dwFlags & PSP_HASHELP) m_psh.dwFlags |= PSH_HASHELP;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it != pages_.end() ? static_cast<int>(it - pages_.begin()) : -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return GetPage(GetActiveIndex());
}

// Before any page is shown this answers with the start page, so a valid index does not prove that
// the page has a window.
int CPropertySheet::GetActiveIndex() const {
  return active_ >= 0 ? active_ : static_cast<int>(m_psh.nStartPage);
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (m_hWnd == nullptr) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return ChangePage(index, index >= active_ ? 1 : -1);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// Only records the result. The windows stay until the loop has returned to DoModal, so page code
// that leads here can still use them afterwards.
void CPropertySheet::EndDialog(int result) {
  m_nModalResult = result;
  ended_ = true;
}

BOOL CPropertySheet::OnInitDialog() {
  return TRUE;
}

void CPropertySheet::OnClose() {
  m_nModalResult = IDCANCEL;
  Default();
}

INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd != nullptr || pages_.empty() || (m_psh.dwFlags & PSH_WIZARD) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!CreateSheetWindow()) return -1;
  // The check above guarantees at least one page, so the upper bound is never below 0; a start
  // page of 9 among four pages becomes 3.
  const int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, GetPageCount() - 1);
  if (!ChangePage(start, 1)) {
    DestroyWindow();
    return -1;
  }
  // Set before WM_INITDIALOG, so that a result given by EndDialog inside OnInitDialog is not
  // overwritten.
  ended_ = false;
  m_nModalResult = -1;
  SendMessage(WM_INITDIALOG, 0, 0);

  HWND parent = m_psh.hwndParent;
  // Remembered so that a parent which was already disabled stays disabled after the wizard.
  const bool disableParent = parent != nullptr && platform::IsWindowEnabled(parent);
  if (disableParent) platform::EnableWindow(parent, FALSE);
  // A sheet may open while another is running; the outer one is saved here and put back after the
  // loop.
  const HWND outerSheet = GetModalSheet();
  detail::SetModalSheet(m_hWnd);
  if (FrontEnd* frontEnd = TheFrontEnd()) frontEnd->SheetOpened(m_hWnd);

  RunModalLoop();

  if (FrontEnd* frontEnd = TheFrontEnd()) frontEnd->SheetClosed(m_hWnd);
  detail::SetModalSheet(outerSheet);
  // The parent may have been destroyed while the loop ran, hence the IsWindow test.
  if (disableParent && IsWindow(parent)) platform::EnableWindow(parent, TRUE);
  for (CPropertyPage* page : pages_) page->DestroyWindow();
  DestroyWindow();
  // Without this reset a second DoModal starting on the same index would return early from
  // ChangePage and show no page.
  active_ = -1;
  return m_nModalResult;
}

BOOL CPropertySheet::CreateSheetWindow() {
  // The page area holds the largest page, as a property sheet sizes itself.
  RECT pageUnits{0, 0, 0, 0};
  // Loading every template up front also makes a missing one fail here, before any window exists,
  // and not halfway through the wizard.
  for (CPropertyPage* page : pages_) {
    const std::optional<DialogTemplate> t =
        LoadDialogTemplate(AfxGetResourceHandle(), page->m_psp.pszTemplate);
    if (!t) return FALSE;
    pageUnits.right = std::max<LONG>(pageUnits.right, t->cx);
    pageUnits.bottom = std::max<LONG>(pageUnits.bottom, t->cy);
  }
  pageArea_ = pageUnits;
  // A margin above and below the button row: pages 140 units high give a sheet of 140 + 14 + 14 =
  // 168.
  const RECT units{0, 0, pageUnits.right, pageUnits.bottom + 2 * kMargin + kButtonHeight};
  WindowParams params;
  params.cls = WindowClass::Sheet;
  params.text = m_psh.pszCaption != nullptr ? m_psh.pszCaption : "";
  params.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
  params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  params.rect = DialogRectToPixels(units);
  params.dialogRect = units;
  if (!CreateFrameworkWindow(params)) return FALSE;
  CreateButtons(pageUnits);
  // The starting state, which the first page can change from OnSetActive through SetWizardButtons.
  ApplyWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return TRUE;
}

void CPropertySheet::CreateButtons(const RECT& pageUnits) {
  const int top = pageUnits.bottom + kMargin;
  const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
  // From the right: Help (when shown), Cancel, then Next and Finish in one
  // place, and Back against them.
  auto at = [top](int right) {
    return RECT{right - kButtonWidth, top, right, top + kButtonHeight};
  };
  // With pages 250 units wide and Help shown, Help spans 193 to 243, Cancel 136 to 186, Next and
  // Finish 79 to 129, and Back 29 to 79. Without Help, Cancel takes its place and the others move
  // right by 57.
  int right = pageUnits.right - kMargin;
  const RECT helpRect = at(right);
  if (help) right -= kButtonWidth + kMargin;
  const RECT cancelRect = at(right);
  right -= kButtonWidth + kMargin;
  const RECT nextRect = at(right);
  right -= kButtonWidth;
  const RECT placed[5] = {at(right), nextRect, nextRect, cancelRect, helpRect};

  for (int i = 0; i < 5; ++i) {
    const SheetButton& b = kButtons[i];
    DWORD style = WS_VISIBLE | WS_TABSTOP | (b.id == ID_WIZNEXT ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // Finish and an unwanted Help are created hidden, not left out, so ShowButton can find them by
    // id later.
    if (b.id == ID_WIZFINISH || (b.id == IDHELP && !help)) style &= ~WS_VISIBLE;
    WindowParams params;
    params.parent = m_hWnd;
    params.cls = WindowClass::Button;
    params.text = b.text;
    params.style = style | WS_CHILD;
    params.id = b.id;
    params.rect = DialogRectToPixels(placed[i]);
    params.dialogRect = placed[i];
    CWnd* button = AdoptChild(detail::MakeControl(ControlKind::Button));
    button->CreateFrameworkWindow(params);
  }
}

void CPropertySheet::ShowButton(int id, bool show, bool enable) {
  HWND button = platform::GetDlgItem(m_hWnd, id);
  if (button == nullptr) return;
  platform::ShowWindow(button, show ? SW_SHOW : SW_HIDE);
  platform::EnableWindow(button, enable ? TRUE : FALSE);
}

// Next and Finish occupy the same rectangle, so each branch hides and disables one before it shows
// the other. If both Finish flags are set, Finish is enabled.
void CPropertySheet::ApplyWizardButtons(LPARAM flags) {
  ShowButton(ID_WIZBACK, true, (flags & PSWIZB_BACK) != 0);
  if (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
    ShowButton(ID_WIZNEXT, false, false);
    ShowButton(ID_WIZFINISH, true, (flags & PSWIZB_FINISH) != 0);
  } else {
    ShowButton(ID_WIZFINISH, false, false);
    ShowButton(ID_WIZNEXT, true, (flags & PSWIZB_NEXT) != 0);
  }
}

// An unknown dialog id gives -1, which ChangePage rejects, so the sheet stays on the current page.
int CPropertySheet::IndexOfDialog(LRESULT dialogId) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (static_cast<LRESULT>(pages_[i]->GetTemplateId()) == dialogId) return i;
  }
  return -1;
}

BOOL CPropertySheet::ChangePage(int index, int direction) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (index == active_) return TRUE;
  // Uses active_ directly because GetActivePage would name the start page before anything is
  // shown, and that page would then get an OnKillActive it is not due.
  CPropertyPage* old = GetPage(active_);
  // Asked before anything changes, so a refusal leaves the window, the title and active_ as they
  // were.
  if (old != nullptr && !old->OnKillActive()) return FALSE;

  // A page that refuses activation is skipped in the direction of travel;
  // with nowhere left to go, or a page whose window cannot be made, the old
  // page comes back.
  for (int i = index; i >= 0 && i < GetPageCount(); i += direction) {
    CPropertyPage* page = pages_[i];
    if (page->m_hWnd == nullptr && !page->CreatePage(m_hWnd, pageArea_)) break;
    if (old != nullptr) old->ShowWindow(SW_HIDE);
    // Set before the page is shown and activated, so code run from OnSetActive already sees this
    // page as the active one.
    active_ = i;
    page->ShowWindow(SW_SHOW);
    platform::SetWindowText(m_hWnd, page->GetCaption().c_str());
    ShowButton(IDHELP, (m_psh.dwFlags & PSH_HASHELP) != 0,
               (page->m_psp.dwFlags & PSP_HASHELP) != 0);
    if (page->OnSetActive()) {
      // What the user did on the page that was shown is not meant for this
      // one: a key or click still queued (the rest of a burst, a key pressed
      // while the last page's work paused the thread) is dropped.
      DiscardInput();
      FocusFirstTabStop();
      if (FrontEnd* frontEnd = TheFrontEnd()) frontEnd->PageChanged(m_hWnd, active_);
      return TRUE;
    }
    // Going on from page 1, if page 2 refuses and page 3 accepts, active_ runs 1, 2, 3; if both
    // refuse and page 3 is the last, the code below returns to page 1.
    page->ShowWindow(SW_HIDE);
  }
  if (old != nullptr) {
    active_ = GetPageIndex(old);
    old->ShowWindow(SW_SHOW);
    platform::SetWindowText(m_hWnd, old->GetCaption().c_str());
    // The page has already had its OnKillActive, so it must be activated again. Its answer is
    // ignored because there is no other page to fall back on.
    old->OnSetActive();
  } else {
    active_ = -1;
  }
  return FALSE;
}

void CPropertySheet::Next() {
  CPropertyPage* page = GetActivePage();
  if (page == nullptr) return;
  const LRESULT answer = page->OnWizardNext();
  if (answer == -1) return;
  // On the last page active_ + 1 is out of range and ChangePage does nothing. The page's own
  // OnKillActive runs only inside ChangePage, after OnWizardNext has answered.
  ChangePage(answer == 0 ? active_ + 1 : IndexOfDialog(answer), 1);
}

void CPropertySheet::Back() {
  CPropertyPage* page = GetActivePage();
  if (page == nullptr) return;
  const LRESULT answer = page->OnWizardBack();
  if (answer == -1) return;
  ChangePage(answer == 0 ? active_ - 1 : IndexOfDialog(answer), -1);
}

void CPropertySheet::Finish() {
  CPropertyPage* page = GetActivePage();
  // This path does not go through ChangePage, so OnKillActive and its saving data exchange do not
  // run; a last page with data to save does it in OnWizardFinish.
  if (page != nullptr && page->OnWizardFinish()) EndDialog(ID_WIZFINISH);
}

void CPropertySheet::Cancel() {
  CPropertyPage* page = GetActivePage();
  // With no active page there is nobody to ask, and the sheet closes at once.
  if (page == nullptr || page->OnQueryCancel()) EndDialog(IDCANCEL);
}

void CPropertySheet::CancelIfCancelEnabled() {
  HWND cancel = platform::GetDlgItem(m_hWnd, IDCANCEL);
  if (cancel != nullptr && !platform::IsWindowEnabled(cancel)) return;
  Cancel();
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<SHORT>(LOWORD(wParam))) {
          case ID_WIZBACK:
            Back();
            break;
          case ID_WIZNEXT:
            Next();
            break;
          case ID_WIZFINISH:
            Finish();
            break;
          case IDCANCEL:
            Cancel();
            break;
          default:
            break;
        }
      }
      return 0;
    case WM_CLOSE:
      // Not passed on to the base class: the window must survive a refusal, and after a consent
      // DoModal destroys it.
      CancelIfCancelEnabled();
      return 0;
    case PSM_SETWIZBUTTONS:
      ApplyWizardButtons(lParam);
      return 0;
    case PSM_SETCURSEL:
      return SetActivePage(static_cast<int>(wParam));
    case PSM_PRESSBUTTON: {
      // Indexed by the message's button number; the 0 marks a number without a button here. wParam
      // is unsigned, so a negative number becomes a huge one and fails the bounds test.
      static constexpr int kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK,
                                     0,          IDCANCEL,   IDHELP};
      if (wParam < std::size(kIds) && kIds[wParam] != 0) {
        if (HWND button = platform::GetDlgItem(m_hWnd, kIds[wParam])) {
          // The click goes to the button itself, not straight to Next or Back, so the button's own
          // handling of a click applies.
          platform::SendMessage(button, BM_CLICK, 0, 0);
        }
      }
      return 0;
    }
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

}  // namespace norvane::platform
