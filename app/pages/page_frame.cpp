#include "app/pages/page_frame.h"

#include "app/ver_up_sheet.h"
#include "platform/ui/message_box.h"
#include "res/resource_ids.h"

namespace norvane::app {

using namespace platform;

CVerUpSheet* FindVerUpSheet(const CWnd& page) {
  return dynamic_cast<CVerUpSheet*>(page.GetParent());
}

void PostWizardButtons(const CWnd& page, LPARAM buttons) {
  if (CWnd* sheet = page.GetParent()) sheet->PostMessage(PSM_SETWIZBUTTONS, 0, buttons);
}

bool AskCancel(CWnd& page) {
  return page.MessageBox("バージョンアップを中断しますか？", "終了確認",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void SidePicture::Paint(CWnd& page) {
  CPaintDC dc(&page);
  // A picture that failed to load is tried again at the next paint.
  if (!IsLoaded() && !bitmap.LoadBitmap(res::IDB_SIDE_PICTURE)) return;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* previous = memory.SelectObject(&bitmap);
  if (!dc.TransparentBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth,
                         info.bmHeight, RGB(255, 255, 255))) {
    GetLastError();  // nothing to report; the next paint tries again
  }
  memory.SelectObject(previous);
  memory.DeleteDC();
}

}  // namespace norvane::app
