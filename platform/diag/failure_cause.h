// What kept the wizard from the handset, in words a user can act on: the
// layers that meet the device (opening a port, finding it in the registry,
// the exchanges) note the cause of their failure here, the latest replacing
// the one before; the program prints it when the wizard ends on a failure.
#pragma once

#include <string>
#include <vector>

namespace norvane::platform {

void NoteFailureCause(std::string cause);
// Forgets the cause: the step it explained has since succeeded.
void ClearFailureCause();
// The latest cause; empty when none was noted.
std::string FailureCause();

// A port whose line hung up under an open device (the handset unplugged or
// switched off): `described` names it as DescribePort does. Noted by the
// device that saw it, on whichever thread; forgotten when a port opens.
void NoteLineLost(std::string described);
void ForgetLostLine();
// The port that went away since the last open; empty when none did.
std::string LostLine();

// The COM ports this run opened, for what the program says after a failure.
void NotePortUsed(unsigned number);
std::vector<unsigned> PortsUsed();
void ForgetPortsUsed();

}  // namespace norvane::platform
