// Port discovery: the handset's USB driver names the COM ports under which it
// presents the handset in registry values Port000 to Port063; DiscoverPort
// polls those values for up to ten seconds and returns the port found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/reg/registry.h"
#include "platform/win/types.h"

namespace norvane::link {

inline constexpr int DISCOVER_DATA = 0;
inline constexpr int DISCOVER_MODEM = 1;

// The port number (1 to 255) that the driver's keys of `mode` name, or 0 when
// none was named within ten seconds. Sends WMU_STATUS with PHASE_PORT_SEARCH
// to `window` before the search and PHASE_PORT_SEARCH_END after it, and
// dispatches the thread's messages between registry reads that give nothing,
// so callers must allow for re-entry.
std::uint8_t DiscoverPort(int mode, platform::HWND window);

// Reads the value `value` of the key `path` under `root` as text into
// `buffer`: true when the key opened for reading and the value fitted with its
// terminating NUL. The key is closed again in either case; the value's type is
// not checked. A value that would fill the buffer without a NUL is not read.
bool ReadRegistryText(platform::HKEY root, const char* path, const char* value, char* buffer,
                      std::size_t size);

// The port that a registry text names: the number after its first "COM", read
// as atoi reads it; 0 when no digits follow; nothing when the text holds no
// "COM" or the number is no port number (negative or above 255).
bool PortOfText(const char* text, int* port);

}  // namespace norvane::link
