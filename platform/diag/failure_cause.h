// What kept the wizard from the handset, in words a user can act on: the
// layers that meet the device (opening a port, finding it in the registry,
// the exchanges) note the cause of their failure here, the latest replacing
// the one before; the program prints it when the wizard ends on a failure.
#pragma once

#include <string>

namespace norvane::platform {

void NoteFailureCause(std::string cause);
// Forgets the cause: the step it explained has since succeeded.
void ClearFailureCause();
// The latest cause; empty when none was noted.
std::string FailureCause();

}  // namespace norvane::platform
