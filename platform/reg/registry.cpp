#include "platform/reg/registry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/notes/end_notes.h"
#include "platform/prefix/machine_prefix.h"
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

// The registry last read, with the stamp of the file it came from. It is
// read again only when the file's stamp differs, so that port discovery's
// hundreds of opens per pass cost a look at the file, not a parse of it.
struct Snapshot {
  std::string path;
  std::optional<FileStamp> stamp;  // nothing: there was no file
  timespec readAt{};               // the real time, as the file system keeps it
  std::size_t textHash = 0;
  std::shared_ptr<const RegistryData> data;
};

std::mutex& SnapshotMutex() {
  static std::mutex mutex;
  return mutex;
}

Snapshot& TheSnapshot() {
  static Snapshot snapshot;
  return snapshot;
}

std::int64_t NanosecondsOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A file's times are kept at the file system's granularity, and a freed inode
// number may come back with the next file: a file that changed shortly before
// it was read could change again with the same stamp. Such a snapshot is not
// trusted: the file is read again, and parsed again only when its text
// differs; once the file has been left alone for a while the stamp suffices.
bool Settled(const Snapshot& snapshot) {
  if (!snapshot.stamp) return true;
  constexpr std::int64_t kGranularityNs = 100'000'000;
  const std::int64_t latest =
      std::max(NanosecondsOf(snapshot.stamp->modified), NanosecondsOf(snapshot.stamp->changed));
  return latest + kGranularityNs < NanosecondsOf(snapshot.readAt);
}

void NoteProblem(const std::string& path, RegistryFileProblem problem) {
  switch (problem) {
    case RegistryFileProblem::kTooLarge:
      AddEndNote("the registry " + path + " is larger than " +
                 std::to_string(kMaxRegistryFileSize >> 20) + " MiB and was read as empty");
      break;
    case RegistryFileProblem::kNotRegular:
      AddEndNote("the registry " + path + " is not a regular file and was read as empty");
      break;
    case RegistryFileProblem::kUnreadable:
      AddEndNote("the registry " + path + " could not be read whole and was read as empty");
      break;
    default:
      break;
  }
}

std::shared_ptr<const RegistryData> ReadMachineRegistry() {
  // The cost of one registry read, on the virtual clock (free on the real
  // one, where the read itself takes its time).
  TheClock().Elapse(1);
  const std::string path = MachinePrefix::RegistryFile();
  std::lock_guard lock(SnapshotMutex());
  Snapshot& snapshot = TheSnapshot();
  const std::optional<FileStamp> now = StampOfFile(path);
  if (snapshot.data && snapshot.path == path && snapshot.stamp == now && Settled(snapshot)) {
    return snapshot.data;
  }
  const timespec readAt = FileSystemTime();
  FileStamp stamp;
  RegistryFileProblem problem = RegistryFileProblem::kNone;
  std::string text;
  ReadRegistryText(path, &text, &stamp, &problem);
  const std::size_t textHash = std::hash<std::string_view>()(text);
  // The same text is the same registry, whatever the stamp says.
  const bool sameText = snapshot.data && snapshot.path == path && snapshot.textHash == textHash;
  if (!sameText) {
    std::size_t refused = 0;
    snapshot.data = std::make_shared<const RegistryData>(RegistryData::Parse(text, &refused));
    if (refused > 0) {
      AddEndNote("the registry " + path + " holds " + std::to_string(refused) +
                 (refused == 1 ? " key" : " keys") + " deeper than " +
                 std::to_string(kMaxRegistryKeyDepth) + " levels or with a name longer than " +
                 std::to_string(kMaxRegistryKeyNameLength) +
                 " characters; they were read as absent");
    }
  }
  snapshot.readAt = readAt;
  snapshot.textHash = textHash;
  snapshot.path = path;
  if (problem == RegistryFileProblem::kMissing) {
    snapshot.stamp.reset();
  } else {
    snapshot.stamp = stamp;
  }
  NoteProblem(path, problem);
  return snapshot.data;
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
