/*
 * Fills two labels with the sheet's current and new version through one string that GetDisplayText
 * writes for each in turn.
 */
#include "app/pages/version_texts.h"

#include <string>

#include "app/ver_up_sheet.h"

namespace norvane::app {

void ShowVersions(const CVerUpSheet& sheet, platform::CStatic& current, platform::CStatic& next) {
  std::string text;
  sheet.GetCurrentVersion().GetDisplayText(text);
  current.SetWindowText(text.c_str());
  sheet.GetNewVersion().GetDisplayText(text);
  next.SetWindowText(text.c_str());
}

}  // namespace norvane::app
