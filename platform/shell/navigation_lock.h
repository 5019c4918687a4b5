// Whether the wizard holds its lock on closing and navigation: the Close
// item of the sheet's system menu is greyed and no wizard button that moves
// or ends the wizard (Back, Next, Finish) is offered. The progress pages set
// it while they talk to the handset. The success page also greys the Close
// item, but offers Finish, so it does not count as locked: a stop request
// held during the version-up is acted on there.
#pragma once

#include "platform/win/types.h"

namespace norvane::platform::shell {

// User-interface thread. false for a window that is not a live sheet.
bool IsNavigationLocked(HWND sheet);

}  // namespace norvane::platform::shell
