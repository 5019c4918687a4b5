// The two version boxes of the confirm page and the no-update page.
#pragma once

#include "platform/ui/controls.h"

namespace norvane::app {

class CVerUpSheet;

// Writes the display forms ("%d-%d") of the sheet's current and new version.
void ShowVersions(const CVerUpSheet& sheet, platform::CStatic& current, platform::CStatic& next);

}  // namespace norvane::app
