/*
 * Turns icon group resources into handles, one per resource. LoadIcon checks the directory on the
 * first load and records the handle in `shared`; later loads return it from there, and
 * IconResource maps it back to the resource.
 */
#include "platform/ui/icon.h"

#include <map>
#include <memory>

#include "platform/ui/handle_table.h"
#include "platform/ui/ui_errors.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

struct Icon {
  HRSRC resource;
};

struct Icons {
  detail::HandleTable<Icon> table;
  std::map<HRSRC, HICON> shared;
};

Icons& TheIcons() {
  static Icons icons;
  return icons;
}

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kGroupEntry = 14;  // GRPICONDIRENTRY; an .ico file's entries are longer

// Reads three little-endian 16-bit words: reserved, type and count. One entry needs at least 6 +
// 14 = 20 bytes and two need 34; a null pointer or shorter data is refused.
bool IsIconDirectory(const BYTE* data, std::size_t size) {
  if (data == nullptr || size < kDirectoryHeader) return false;
  const unsigned reserved = data[0] | (data[1] << 8);
  const unsigned type = data[2] | (data[3] << 8);
  const std::size_t count = data[4] | (data[5] << 8);
  return reserved == 0 && type == 1 && count > 0 && size >= kDirectoryHeader + count * kGroupEntry;
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  HRSRC resource = FindResource(instance, name, RT_GROUP_ICON);
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  Icons& icons = TheIcons();
  // Only resources that passed the check are in the map, so a hit needs no second one.
  if (auto it = icons.shared.find(resource); it != icons.shared.end()) return it->second;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
  if (!IsIconDirectory(data, SizeofResource(instance, resource))) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HICON icon = icons.table.Add<HICON>(std::make_unique<Icon>(Icon{resource}));
  icons.shared.emplace(resource, icon);
  return icon;
}

HRSRC IconResource(HICON icon) {
  const Icon* found = TheIcons().table.Find(icon);
  return found != nullptr ? found->resource : nullptr;
}

BOOL DestroyIcon(HICON icon) {
  if (TheIcons().table.Find(icon) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The entry is kept because other callers may hold the same handle.
  return TRUE;
}

}  // namespace norvane::platform
