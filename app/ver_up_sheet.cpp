/*
 * Puts the wizard's pages together and holds what they hand each other during a run. OnInitDialog
 * resets the result code and image slots and samples the service keys; the setters then fill in
 * images and versions, and OnDestroy records the page on which the run ended. An image goes
 * through Free before its slot is refilled or the sheet dies, so its data is released before the
 * object is deleted.
 */
#include "app/ver_up_sheet.h"

#include "link/trace_log_switch.h"
#include "platform/ui/app.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

namespace {
constexpr DWORD kMenuStateOff = MF_GRAYED | MF_DISABLED;

bool IsHeld(int virtualKey) {
  // The high bit means the key is down at this moment; the low bit, about earlier presses, is
  // masked away.
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}
}  // namespace

CVerUpSheet::CVerUpSheet(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  // The order fixes each page's index and must match the PAGE_ constants: finishNgPage, ninth
  // here, is PAGE_FINISH_NG = 8.
  CPropertyPage* pages[] = {&startPage,           &useConsentPage,        &confirmVerUpPage,
                            &verCheckProceedPage, &confirmDownloadPage,   &downLoadProceedPage,
                            &finishSuccessPage,   &finishNoNecessityPage, &finishNgPage};
  for (CPropertyPage* page : pages) {
    AddPage(page);
    page->m_psp.dwFlags &= ~PSP_HASHELP;
  }
  m_psh.dwFlags &= ~PSH_HASHELP;
}

CVerUpSheet::~CVerUpSheet() {
  Free(firstImage);
  Free(secondImage);
}

IMPLEMENT_DYNAMIC(CVerUpSheet, CPropertySheet)

const MessageMap* CVerUpSheet::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&CVerUpSheet::OnClose>(WM_CLOSE),
      OnMessage<&CVerUpSheet::OnDestroy>(WM_DESTROY),
  };
  static constexpr MessageMap kMap{&CPropertySheet::GetThisMessageMap, kEntries};
  return &kMap;
}

BOOL CVerUpSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // Nothing can be held yet: nothing to release.
  resultCode = common::RESULT_OK;
  firstImage.reset();
  secondImage.reset();

  ModifyStyle(0, WS_MINIMIZEBOX);
  // A missing icon leaves the null handle set.
  HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(res::IDI_WIZARD));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  ReadStartUpKeys();
  return result;
}

// The service keys count only now, as the wizard opens: the user holds them
// while starting the program.
void CVerUpSheet::ReadStartUpKeys() {
  const bool control = IsHeld(VK_CONTROL);
  const bool shift = IsHeld(VK_SHIFT);
  const bool left = IsHeld(VK_LEFT);
  skipVersionCheck = (control && shift && left) ? 1 : 0;
  const bool f5 = IsHeld(VK_F5);
  // Only switches the log on: without the keys, the flag keeps the value it had.
  if (control && shift && f5) link::traceLogEnabled = true;
}

void CVerUpSheet::OnClose() {
  CPropertySheet::OnClose();
}

// The sheet's window goes after its pages', with the last page still the
// active one.
void CVerUpSheet::OnDestroy() {
  closingPage = GetActiveIndex();
  Default();
}

void CVerUpSheet::Free(std::unique_ptr<package::DownLoadImage>& slot) {
  if (slot) slot->ReleaseData();
  slot.reset();
}

void CVerUpSheet::SetFirstImage(std::unique_ptr<package::DownLoadImage> image) {
  // The old image goes first, so the slot never holds two; passing null just empties it.
  Free(firstImage);
  firstImage = std::move(image);
}

void CVerUpSheet::SetSecondImage(std::unique_ptr<package::DownLoadImage> image) {
  Free(secondImage);
  secondImage = std::move(image);
}

void CVerUpSheet::SetCurrentVersionText(const char* text) {
  currentVersion.Parse(text);
}
void CVerUpSheet::SetNewVersionText(const char* text) {
  newVersion.Parse(text);
}

void CVerUpSheet::EnableNavigation(bool enable) {
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(enable ? TRUE : FALSE);
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    MENUITEMINFO info;
    info.fMask = MIIM_STATE;
    if (menu->GetMenuItemInfo(SC_CLOSE, &info, FALSE)) {
      // Only the two off bits change, so the item's other state bits carry over into the new
      // value.
      const UINT state = enable ? (info.fState & ~kMenuStateOff) : (info.fState | kMenuStateOff);
      menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | state);
    }
  }
  // Posted, so the buttons change only once the message loop gets to it, after this call has
  // returned. Unlocking turns on both Back and Next, whatever the page.
  PostMessage(PSM_SETWIZBUTTONS, 0, enable ? (PSWIZB_BACK | PSWIZB_NEXT) : 0);
}

}  // namespace norvane::app
