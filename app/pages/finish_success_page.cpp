/*
 * Locks the sheet's other exits when the page becomes active, working on the parent window's own
 * Cancel button and system menu, and puts a modal notice before the finish.
 */
#include "app/pages/finish_success_page.h"

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

const char kAfterVersionUpNotice[] =
    "ご注意：\r\n\r\n"
    "バージョンアップ後、4xパケット方式、2xパケット方式でメールやOpera(WEB)\r\n"
    "をご利用いただくには、一度、オンラインサインアップを削除し、再度、オンラ\r\n"
    "インサインアップでの設定を行っていただく必要があります。\r\n\r\n"
    "また、パソコンに接続して4xパケット方式、2xパケット方式でデータ通信をさ\r\n"
    "れる場合は、パソコンのダイヤルアップ設定の電話番号を変更してください。\r\n"
    "設定情報ならびに変更方法はご契約のプロバイダへお問い合わせください。\r\n\r\n";

CFinishSuccessPage::CFinishSuccessPage() : CPropertyPage(res::IDD_FINISH_SUCCESS) {}

IMPLEMENT_DYNAMIC(CFinishSuccessPage, CPropertyPage)

const MessageMap* CFinishSuccessPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {OnMessage<&CFinishSuccessPage::OnPaint>(WM_PAINT)};
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

BOOL CFinishSuccessPage::OnSetActive() {
  PostWizardButtons(*this, PSWIZB_FINISH);
  CWnd* sheet = GetParent();
  // Without a parent or a Cancel button the whole block is skipped, so the Close item then stays
  // as it is too.
  if (CWnd* cancel = sheet ? sheet->GetDlgItem(IDCANCEL) : nullptr) {
    cancel->EnableWindow(FALSE);
    // FALSE asks for the window's current menu, so that it can be changed; TRUE would reset it to
    // the default one.
    if (CMenu* menu = sheet->GetSystemMenu(FALSE)) {
      MENUITEMINFO info;
      info.fMask = MIIM_STATE;
      menu->GetMenuItemInfo(SC_CLOSE, &info, FALSE);
      // The item's present state bits are read first and merged in, then the disabled and grayed
      // bits are added.
      menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | info.fState | MF_DISABLED | MF_GRAYED);
    }
  }
  return CPropertyPage::OnSetActive();
}

BOOL CFinishSuccessPage::OnWizardFinish() {
  // The message box is modal, so the base class sees the finish only after the notice has been
  // dismissed.
  MessageBox(kAfterVersionUpNotice, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  return CPropertyPage::OnWizardFinish();
}

void CFinishSuccessPage::OnPaint() {
  sidePicture.Paint(*this);
}

}  // namespace norvane::app
