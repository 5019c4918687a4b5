// norvane --check: what stands between the wizard and the handset, found out
// without the wizard and without writing to any device.
#pragma once

#include <cstdio>

namespace norvane::app {

// Prints the findings to `out`; 0 when both of the handset's ports are found
// and can be opened, 1 when not, 3 (EXIT_USAGE) for malformed NORVANE_USB_*
// settings.
int RunSetupCheck(std::FILE* out);

}  // namespace norvane::app
