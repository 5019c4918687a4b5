#include "platform/reg/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock/clock.h"
#include "platform/dev/machine_prefix.h"
#include "platform/reg/registry_file.h"

namespace norvane::platform {
namespace {

struct OpenKey {
  std::shared_ptr<const RegistryData> data;
  std::string path;
};

std::mutex& KeysMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::uintptr_t, OpenKey>& OpenKeys() {
  static std::map<std::uintptr_t, OpenKey> keys;
  return keys;
}

std::uintptr_t& NextHandle() {
  static std::uintptr_t next = 1;
  return next;
}

std::shared_ptr<const RegistryData> ReadMachineRegistry() {
  // The cost of one registry read, on the virtual clock (free on the real
  // one, where the read itself takes its time).
  TheClock().Elapse(1);
  return std::make_shared<const RegistryData>(ReadRegistryFile(MachinePrefix::RegistryFile()));
}

// The key behind a handle: the root reads the file now.
bool Resolve(HKEY key, OpenKey* out) {
  if (key == HKEY_LOCAL_MACHINE) {
    *out = OpenKey{ReadMachineRegistry(), std::string()};
    return true;
  }
  std::lock_guard lock(KeysMutex());
  auto it = OpenKeys().find(reinterpret_cast<std::uintptr_t>(key));
  if (it == OpenKeys().end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

DWORD RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM desired, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  constexpr REGSAM kReadOnly = KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY;
  if ((desired & ~kReadOnly) != 0) return ERROR_ACCESS_DENIED;
  OpenKey base;
  if (key == HKEY_LOCAL_MACHINE) {
    base.path.clear();
  } else if (!Resolve(key, &base)) {
    return ERROR_INVALID_HANDLE;
  }
  std::string path = base.path;
  if (subKey != nullptr && *subKey != '\0') {
    path = path.empty() ? std::string(subKey) : path + "\\" + subKey;
  }
  auto data = ReadMachineRegistry();
  if (!data->HasKey(path)) return ERROR_FILE_NOT_FOUND;
  std::lock_guard lock(KeysMutex());
  const std::uintptr_t handle = NextHandle()++;
  OpenKeys()[handle] = OpenKey{std::move(data), std::move(path)};
  *result = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

DWORD RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                      DWORD* size) {
  OpenKey open;
  if (!Resolve(key, &open)) return ERROR_INVALID_HANDLE;
  const RegistryValue* value =
      open.data->FindValue(open.path, valueName != nullptr ? valueName : "");
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = value->type;
  const DWORD length = static_cast<DWORD>(value->data.size());
  if (data == nullptr) {
    if (size != nullptr) *size = length;
    return ERROR_SUCCESS;
  }
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  if (*size < length) {
    *size = length;
    return ERROR_MORE_DATA;
  }
  if (length > 0) std::memcpy(data, value->data.data(), length);
  *size = length;
  return ERROR_SUCCESS;
}

DWORD RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard lock(KeysMutex());
  return OpenKeys().erase(reinterpret_cast<std::uintptr_t>(key)) > 0 ? ERROR_SUCCESS
                                                                     : ERROR_INVALID_HANDLE;
}

}  // namespace norvane::platform
