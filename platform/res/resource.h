// Resources linked into the executable, found as on Windows: FindResource,
// LoadResource, LockResource, SizeofResource. Types and names are numbers
// (MAKEINTRESOURCE) or texts ("BIN"), compared as Windows does: numbers by
// value, texts without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

namespace norvane::platform {

using LPCSTR = const char*;

struct ResourceEntry {
  WORD typeId;           // 0 when the type is a text
  const char* typeName;  // nullptr when the type is a number
  WORD nameId;           // 0 when the name is a text
  const char* nameText;  // nullptr when the name is a number
  const BYTE* data;
  std::size_t size;
};

struct ResourceModule {
  const ResourceEntry* entries;
  std::size_t count;
};

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HRSRC = const ResourceEntry*;
using HGLOBAL = const void*;

inline LPCSTR MAKEINTRESOURCE(WORD id) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) {
  return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}

inline const LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline const LPCSTR RT_MANIFEST = MAKEINTRESOURCE(24);

// The program's own module handle (the instance handle handed to ACM_OPEN).
HMODULE GetModuleHandle(LPCSTR name);

// Installs the module that the program's handle stands for and returns the
// previous one. The executable installs its generated table at start; tests
// install modules of their own (a small or broken package, say).
const ResourceModule* InstallResourceModule(const ResourceModule* module);

class ScopedResourceModule {
 public:
  explicit ScopedResourceModule(const ResourceModule* module)
      : previous_(InstallResourceModule(module)) {}
  ~ScopedResourceModule() { InstallResourceModule(previous_); }
  ScopedResourceModule(const ScopedResourceModule&) = delete;
  ScopedResourceModule& operator=(const ScopedResourceModule&) = delete;

 private:
  const ResourceModule* previous_;
};

// nullptr when the module has no such resource (or no module is installed);
// `module` nullptr means the program's own.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

}  // namespace norvane::platform
