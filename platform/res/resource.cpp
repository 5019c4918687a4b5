/*
 * Looks resources up in a table that InstallResourceModule sets. A found HRSRC points at the
 * table's own entry, and LoadResource passes the same pointer on for LockResource to read. Nothing
 * is copied, so the table must outlive the handles.
 */
#include "platform/res/resource.h"

#include <strings.h>
#include <atomic>

namespace norvane::platform {
namespace {

std::atomic<const ResourceModule*> installed{nullptr};

// The number test comes first: MAKEINTRESOURCE(2) is the pointer value 2, which strcasecmp must
// not follow.
bool Same(WORD id, const char* text, LPCSTR wanted) {
  if (IS_INTRESOURCE(wanted)) {
    return text == nullptr && id == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(wanted));
  }
  return text != nullptr && strcasecmp(text, wanted) == 0;
}

}  // namespace

HMODULE GetModuleHandle(LPCSTR) {
  // One module: the program. Its handle is any non-null value.
  return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

const ResourceModule* InstallResourceModule(const ResourceModule* module) {
  return installed.exchange(module);
}

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type) {
  const ResourceModule* module = installed.load();
  // A null name or type would otherwise count as number 0.
  if (module == nullptr || name == nullptr || type == nullptr) return nullptr;
  for (std::size_t i = 0; i < module->count; ++i) {
    const ResourceEntry& e = module->entries[i];
    if (Same(e.typeId, e.typeName, type) && Same(e.nameId, e.nameText, name)) return &e;
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource == nullptr ? nullptr : static_cast<HGLOBAL>(resource);
}

const void* LockResource(HGLOBAL loaded) {
  return loaded == nullptr ? nullptr : static_cast<HRSRC>(loaded)->data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource == nullptr ? 0 : static_cast<DWORD>(resource->size);
}

}  // namespace norvane::platform
