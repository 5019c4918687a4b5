// Read access to the registry: RegOpenKeyEx, RegQueryValueEx, RegCloseKey on
// HKEY_LOCAL_MACHINE, which is system.reg in the machine prefix. Every open
// looks at the file afresh and reads it again when it has changed (another
// inode, size or time), so a port that a driver has just registered is seen;
// an unchanged file is not parsed again. A file that is not a regular file,
// or is larger than 64 MiB, is an empty registry (with a note at the end of
// the run).
//
// Under the virtual clock each read of the file costs 1 ms, so that a loop
// that polls the registry until a tick count has passed comes to its end.
#pragma once

#include <cstdint>

#include "platform/win/error_codes.h"
#include "platform/win/types.h"

namespace norvane::platform {

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

// ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND (no such key), ERROR_ACCESS_DENIED
// (anything but read access asked for), ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER.
DWORD RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);

// Copies the value's data to `data` when it fits in *size bytes and sets
// *size to its length; ERROR_MORE_DATA (data untouched) when it does not.
// With `data` null only the length and type are given. A REG_SZ's data ends
// in its NUL.
DWORD RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);

DWORD RegCloseKey(HKEY key);

}  // namespace norvane::platform
