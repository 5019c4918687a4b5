// The contents of HKEY_LOCAL_MACHINE as the machine prefix stores them: the
// REGEDIT4 text of system.reg, read into keys and values.
//
// Key paths are relative to HKEY_LOCAL_MACHINE ("SYSTEM\CurrentControlSet").
// Key and value names compare without regard to (ASCII) case, as on Windows.
// Keys and values are indexed by their upper-cased names, so that reading a
// file of n values, and every look-up after it, takes time linear in n.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

struct RegistryKey {
  std::string path;
  std::vector<RegistryValue> values;
};

class RegistryData {
 public:
  // Reads REGEDIT4 text. Lines that are not understood (malformed, of another
  // root key, deletions) are skipped; a value given twice keeps the last.
  static RegistryData Parse(std::string_view text);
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

  RegistryKey* FindKey(std::string_view path);
  const RegistryKey* FindKey(std::string_view path) const;
  std::size_t KeyIndex(std::string_view path) const;  // keys_.size() when missing
  RegistryKey& MakeKey(std::string_view path);
  void IndexKey(std::size_t at);
  void Reindex();

  std::vector<RegistryKey> keys_;
  Index keyIndex_;                  // upper-cased path -> position in keys_
  std::vector<Index> valueIndex_;   // per key: upper-cased value name -> position
  std::unordered_set<std::string> ancestors_;  // upper-cased paths that have a key below
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace norvane::platform
