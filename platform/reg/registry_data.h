// The contents of HKEY_LOCAL_MACHINE as the machine prefix stores them: the
// REGEDIT4 text of system.reg, read into keys and values.
//
// Key paths are relative to HKEY_LOCAL_MACHINE ("SYSTEM\CurrentControlSet").
// Key and value names compare without regard to (ASCII) case, as on Windows.
// Keys and values are indexed by their upper-cased names, so that reading a
// file of n values, and every look-up after it, takes time linear in n.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/types.h"

namespace norvane::platform {

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

struct RegistryValue {
  std::string name;  // "" is the key's default value (written @)
  DWORD type = REG_SZ;
  std::vector<std::uint8_t> data;  // a REG_SZ holds its text and a NUL

  static RegistryValue Text(std::string name, std::string_view text);
};

// Bounds of a key, as Windows keeps them: a key at most 512 levels below the
// root, each name in its path at most 255 characters.
inline constexpr std::size_t kMaxRegistryKeyDepth = 512;
inline constexpr std::size_t kMaxRegistryKeyNameLength = 255;

// One line of REGEDIT4 text as the reader takes it; a hex list continued over
// several lines (each ending in a backslash) is one line. The reader and the
// writer of the file both go through ScanRegistryText, so that they agree on
// what each line is.
enum class RegistryLineKind {
  kOther,       // blank, a comment, the REGEDIT4 line, anything not understood
  kKey,         // "[HKEY_LOCAL_MACHINE\...]": the values below go to the key
  kSkippedKey,  // another root, a deletion, a malformed path: the values below go nowhere
  kRefusedKey,  // a key beyond the bounds: the values below go nowhere
  kValue,       // a value line
};

struct RegistryLine {
  std::string_view raw;  // as it stands in the text, its line ends included
  RegistryLineKind kind = RegistryLineKind::kOther;
  std::string keyPath;                 // kKey: the path below HKEY_LOCAL_MACHINE ("" for the root)
  std::optional<RegistryValue> value;  // kValue (may be moved from)
};

void ScanRegistryText(std::string_view text, const std::function<void(RegistryLine&)>& visit);

// "HKEY_LOCAL_MACHINE\SYSTEM\..." as "SYSTEM\..."; a path without the root
// as it is.
std::string_view KeyPathBelowRoot(std::string_view fullPath);

struct RegistryKey {
  std::string path;
  std::vector<RegistryValue> values;
};

class RegistryData {
 public:
  // Reads REGEDIT4 text. Lines that are not understood (malformed, of another
  // root key, deletions) are skipped; a value given twice, in one section or
  // in two sections of the same key, keeps the last. A key beyond the bounds
  // below is refused with its values, and counted in `refusedKeys`.
  static RegistryData Parse(std::string_view text, std::size_t* refusedKeys = nullptr);
  std::string Format() const;

  // True when the key, or a key below it, is present; the root always is.
  bool HasKey(std::string_view path) const;
  const RegistryValue* FindValue(std::string_view keyPath, std::string_view name) const;

  // Creates the key when missing; replaces a value of the same name.
  void SetValue(std::string_view keyPath, RegistryValue value);
  bool DeleteValue(std::string_view keyPath, std::string_view name);
  // Removes the key with the keys below it.
  bool DeleteKey(std::string_view keyPath);

  const std::vector<RegistryKey>& keys() const { return keys_; }

 private:
  using Index = std::unordered_map<std::string, std::size_t>;

  // The values of one key by name, without regard to case: an open-addressed
  // table of positions in the key's values, so that a key of a million
  // values is read without a million allocations.
  class NameIndex {
   public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t Find(const std::vector<RegistryValue>& values, std::string_view name) const;
    // `position` holds a name that is not in the table yet.
    void Add(const std::vector<RegistryValue>& values, std::size_t position);

   private:
    struct Slot {
      std::uint32_t position = 0;  // in the values, + 1; 0 is a free slot
      std::uint32_t hash = 0;      // of the name, without regard to case
    };
    void Place(Slot slot);
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
  };

  RegistryKey* FindKey(std::string_view path);
  const RegistryKey* FindKey(std::string_view path) const;
  std::size_t KeyIndex(std::string_view path) const;  // keys_.size() when missing
  std::size_t MakeKeyAt(std::string_view path);       // the key's position, made when missing
  void SetValueAt(std::size_t at, RegistryValue value);
  void IndexKey(std::size_t at);
  void Reindex();

  std::vector<RegistryKey> keys_;
  Index keyIndex_;                     // upper-cased path -> position in keys_
  std::vector<NameIndex> valueIndex_;  // per key
  // Every key's path as a tree of upper-cased names, each entry keyed by its
  // parent's node and its name, so that its size is linear in the paths'
  // lengths (a set of each key's ancestors by their whole paths would hold
  // the square of a deep key's length); HasKey walks it.
  static std::string TreeName(std::uint32_t parent, std::string_view name);
  std::unordered_map<std::string, std::uint32_t> tree_;
  std::uint32_t nextNode_ = 1;  // node 0 is the root
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace norvane::platform
