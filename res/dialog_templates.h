// The dialog templates of the nine wizard pages, as C++ data with Shift_JIS
// texts. The build serialises them into the program's RT_DIALOG resources
// (mkassets), so the pages find them like any other resource.
#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"
#include "res/resource_ids.h"

namespace norvane::res {

// In the sheet's page order.
const std::vector<platform::DialogTemplate>& WizardDialogTemplates();

}  // namespace norvane::res
