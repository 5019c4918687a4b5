// What the nine pages share: the side picture painted along the left edge,
// the way a page finds its sheet and sets the sheet's wizard buttons, and the
// question asked before a cancel on the pages that ask.
#pragma once

#include "platform/ui/gdi_objects.h"
#include "platform/ui/window.h"

namespace norvane::app {

class CVerUpSheet;

// The sheet that `page` lives in, or nullptr when its parent is not a
// CVerUpSheet; the page then skips what needs the sheet.
CVerUpSheet* FindVerUpSheet(const platform::CWnd& page);

// Posted, not sent, so the setting reaches the sheet after the page change in
// progress; a later posting overrides an earlier one.
void PostWizardButtons(const platform::CWnd& page, platform::LPARAM buttons);

// "バージョンアップを中断しますか？" with Yes as the default: true for Yes.
bool AskCancel(platform::CWnd& page);

// The handset picture (bitmap 146), loaded at the page's first paint and kept
// for the page's life, copied to the page's top-left corner with white as the
// transparent colour so that the page background shows around the handset.
class SidePicture {
 public:
  // The whole paint handling of a page: begin, copy, end.
  void Paint(platform::CWnd& page);
  bool IsLoaded() const { return bitmap.GetSafeHandle() != nullptr; }

 private:
  platform::CBitmap bitmap;
};

}  // namespace norvane::app
