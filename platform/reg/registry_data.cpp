/*
 * Turns REGEDIT4 text into keys and values and back, and answers look-ups on them without regard
 * to ASCII case. Text goes through ScanRegistryText, which joins continued lines and has each
 * parsed as a key or a value line; Parse keeps the current key from line to line and stores values
 * under it. Beside keys_ stand three indexes: path to position, a table of value names for each
 * key, and a tree of path names for HasKey. Additions extend these in place, while a deletion
 * shifts positions and has to rebuild them through Reindex.
 */
#include "platform/reg/registry_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace norvane::platform {
namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// A quoted text at the start of `s`, with \\ and \" unescaped (any other
// backslash is kept as written). Advances `s` past the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < s.size();) {
    // Runs of plain characters go over whole.
    std::size_t special = i;
    while (special < s.size() && s[special] != '"' && s[special] != '\\') ++special;
    if (special == s.size()) break;
    text.append(s.substr(i, special - i));
    i = special;
    if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return text;
    }
    // `C:\\dev` in the text comes out as `C:\dev`. For `\n` the backslash is appended alone and
    // the n goes with the next run of plain characters.
    if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      text += s[i + 1];
      i += 2;
    } else {
      text += s[i];
      ++i;
    }
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "xx,xx,..." (spaces allowed around the commas).
std::optional<std::vector<std::uint8_t>> ParseHexList(std::string_view s) {
  std::vector<std::uint8_t> bytes;
  s = Trim(s);
  // Nothing after the colon is a valid value of no bytes. Inside the loop an empty rest is an
  // error instead, so "01," is refused.
  if (s.empty()) return bytes;
  for (;;) {
    s = Trim(s);
    if (s.size() < 2 || HexDigit(s[0]) < 0 || HexDigit(s[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(s[0]) * 16 + HexDigit(s[1])));
    s = Trim(s.substr(2));
    if (s.empty()) return bytes;
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
  }
}

std::optional<RegistryValue> ParseValueLine(std::string_view line) {
  RegistryValue value;
  if (line.starts_with("@")) {
    line.remove_prefix(1);
  } else {
    auto name = TakeQuoted(line);
    if (!name) return std::nullopt;
    value.name = std::move(*name);
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = Trim(line.substr(1));
  if (line.starts_with("\"")) {
    auto text = TakeQuoted(line);
    if (!text || !Trim(line).empty()) return std::nullopt;
    return RegistryValue::Text(std::move(value.name), *text);
  }
  if (line.starts_with("dword:")) {
    line.remove_prefix(6);
    // At most eight hex digits keep `number` within 32 bits; fewer are accepted, so "dword:1f" is
    // 31.
    if (line.empty() || line.size() > 8) return std::nullopt;
    std::uint32_t number = 0;
    for (char c : line) {
      if (HexDigit(c) < 0) return std::nullopt;
      number = number * 16 + static_cast<std::uint32_t>(HexDigit(c));
    }
    value.type = REG_DWORD;
    // Lowest byte first, whatever the host's byte order: dword:00000102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    return value;
  }
  value.type = REG_BINARY;
  if (line.starts_with("hex(")) {
    const std::size_t close = line.find("):");
    // The digits start at offset 4, so close == 4 means there are none and close > 12 means more
    // than eight, which would overflow `type`. For "hex(7):" close is 5: one digit is read and
    // seven characters are removed.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    DWORD type = 0;
    for (char c : line.substr(4, close - 4)) {
      if (HexDigit(c) < 0) return std::nullopt;
      type = type * 16 + static_cast<DWORD>(HexDigit(c));
    }
    value.type = type;
    line.remove_prefix(close + 2);
  } else if (line.starts_with("hex:")) {
    line.remove_prefix(4);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexList(line);
  if (!bytes) return std::nullopt;
  value.data = std::move(*bytes);
  return value;
}

// What a "[...]" line names: a key (its path below HKEY_LOCAL_MACHINE), a
// line to skip (another root, a deletion, a malformed path), or a key beyond
// the bounds of a registry's keys (refused, with its lines).
struct KeyLine {
  RegistryLineKind kind = RegistryLineKind::kSkippedKey;
  std::string path;
};

KeyLine ParseKeyLine(std::string_view line) {
  KeyLine key;
  if (line.size() < 2 || line.back() != ']') return key;
  std::string_view inner = line.substr(1, line.size() - 2);
  // A deletion, written "[-HKEY_LOCAL_MACHINE\...]", fails here because of its minus sign.
  if (inner.size() < kRoot.size() || !EqualsNoCase(inner.substr(0, kRoot.size()), kRoot)) {
    return key;
  }
  inner.remove_prefix(kRoot.size());
  if (inner.empty()) {
    key.kind = RegistryLineKind::kKey;
    return key;
  }
  if (inner.front() != '\\') return key;
  inner.remove_prefix(1);
  if (inner.empty() || inner.back() == '\\' || inner.find("\\\\") != std::string_view::npos) {
    return key;
  }
  std::size_t levels = 1;
  std::size_t nameStart = 0;
  // Runs one past the last character so that the final name is measured too. For "A\B" the test is
  // made at i = 1 with levels 1 and at i = 3 with levels 2; 512 names pass and a 513th is refused.
  for (std::size_t i = 0; i <= inner.size(); ++i) {
    if (i < inner.size() && inner[i] != '\\') continue;
    if (i - nameStart > kMaxRegistryKeyNameLength || levels > kMaxRegistryKeyDepth) {
      key.kind = RegistryLineKind::kRefusedKey;
      return key;
    }
    ++levels;
    nameStart = i + 1;
  }
  key.kind = RegistryLineKind::kKey;
  key.path.assign(inner);
  return key;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// True for a REG_SZ with exactly one NUL, at its end. The quoted form implies that NUL, so data
// without it, or with another inside, has to go out as hex(1): to keep its bytes.
bool IsPlainText(const RegistryValue& v) {
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
  return std::find(v.data.begin(), v.data.end() - 1, 0) == v.data.end() - 1;
}

// The backslash test keeps siblings apart: "SYSTEM\Setup" is below "SYSTEM", "SYSTEM2" is not.
bool IsBelow(std::string_view path, std::string_view key) {
  return path.size() > key.size() && path[key.size()] == '\\' &&
         EqualsNoCase(path.substr(0, key.size()), key);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

RegistryValue RegistryValue::Text(std::string name, std::string_view text) {
  RegistryValue value;
  value.name = std::move(name);
  value.type = REG_SZ;
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  return value;
}

// `visit` gets the same RegistryLine object each time. Its keyPath and value are overwritten at
// the next line, so a visitor has to copy or move out what it keeps; `raw` lasts as long as the
// caller's text.
void ScanRegistryText(std::string_view text, const std::function<void(RegistryLine&)>& visit) {
  std::string joined;
  RegistryLine line;
  // One physical line, its end included in `raw`.
  const auto takeLine = [&text](std::string_view* raw) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    *raw = text.substr(0, length);
    text.remove_prefix(length);
    return Trim(raw->substr(0, end == std::string_view::npos ? length : end));
  };
  while (!text.empty()) {
    const char* const start = text.data();
    std::string_view raw;
    std::string_view logical = takeLine(&raw);
    // A hex list may go on over the next lines, each ending in a backslash.
    // Whether the line is one is decided once: searching the joined line again
    // for every piece would take time quadratic in its length.
    if (!logical.empty() && logical.back() == '\\' &&
        logical.find("=hex") != std::string_view::npos) {
      joined.assign(logical);
      // `"a"=hex:01,\` followed by `  02` becomes `"a"=hex:01,02`, since takeLine trims each
      // piece. When the text ends after a backslash, that backslash stays and the hex list fails
      // to parse.
      while (!joined.empty() && joined.back() == '\\' && !text.empty()) {
        joined.pop_back();
        joined += takeLine(&raw);
      }
      logical = joined;
    }
    // Measured from `start`, not taken from the last piece, so that `raw` spans all the physical
    // lines that were joined.
    line.raw = std::string_view(start, static_cast<std::size_t>(text.data() - start));
    line.kind = RegistryLineKind::kOther;
    line.keyPath.clear();
    line.value.reset();
    if (!logical.empty() && logical.front() == '[') {
      KeyLine key = ParseKeyLine(logical);
      line.kind = key.kind;
      line.keyPath = std::move(key.path);
    } else if (!logical.empty() && logical.front() != ';') {
      line.value = ParseValueLine(logical);
      if (line.value) line.kind = RegistryLineKind::kValue;
    }
    visit(line);
  }
}

RegistryData RegistryData::Parse(std::string_view text, std::size_t* refusedKeys) {
  RegistryData data;
  constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  std::size_t key = kNoKey;  // kNoKey: the lines go to no key
  std::size_t refused = 0;
  ScanRegistryText(text, [&](RegistryLine& line) {
    switch (line.kind) {
      case RegistryLineKind::kKey:
        // A section that repeats an earlier path gets that key's position again, so its values
        // join the earlier ones. A position is kept rather than a pointer because adding keys may
        // move the elements of keys_.
        key = data.MakeKeyAt(line.keyPath);
        break;
      case RegistryLineKind::kRefusedKey:
        ++refused;
        key = kNoKey;
        break;
      case RegistryLineKind::kSkippedKey:
        key = kNoKey;
        break;
      case RegistryLineKind::kValue:
        // A value given again, in the same section or another of the same
        // key, replaces the earlier one, as an import of the file would.
        if (key != kNoKey) data.SetValueAt(key, std::move(*line.value));
        break;
      case RegistryLineKind::kOther:
        break;
    }
  });
  if (refusedKeys != nullptr) *refusedKeys = refused;
  return data;
}

std::string_view KeyPathBelowRoot(std::string_view fullPath) {
  if (fullPath.size() >= kRoot.size() && EqualsNoCase(fullPath.substr(0, kRoot.size()), kRoot)) {
    fullPath.remove_prefix(kRoot.size());
    if (!fullPath.empty() && fullPath.front() == '\\') fullPath.remove_prefix(1);
  }
  return fullPath;
}

std::string RegistryData::Format() const {
  std::string out = "REGEDIT4\n";
  // A key without values still gets its section line, so that it exists when the text is read
  // again.
  for (const RegistryKey& key : keys_) {
    out += "\n[";
    out += kRoot;
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const RegistryValue& v : key.values) {
      if (v.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, v.name);
      }
      out += '=';
      if (IsPlainText(v)) {
        AppendQuoted(
            out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char digits[16];
        // The stored bytes are lowest first, so they are printed from last to first: 02 01 00 00
        // gives dword:00000102. A REG_DWORD of another length takes the hex(4): form below.
        std::snprintf(digits, sizeof digits, "dword:%02x%02x%02x%02x", v.data[3], v.data[2],
                      v.data[1], v.data[0]);
        out += digits;
      } else {
        char head[24];
        if (v.type == REG_BINARY) {
          std::snprintf(head, sizeof head, "hex:");
        } else {
          std::snprintf(head, sizeof head, "hex(%x):", static_cast<unsigned>(v.type));
        }
        out += head;
        for (std::size_t i = 0; i < v.data.size(); ++i) {
          char pair[4];
          std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ",%02x", v.data[i]);
          out += pair;
        }
      }
      out += '\n';
    }
  }
  return out;
}

namespace {

// Folds case as EqualsNoCase does, which Find relies on: equal names must have equal hashes or a
// probe would miss them.
std::uint64_t HashNoCase(std::string_view s) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : s) {
    hash ^= static_cast<unsigned char>(Upper(c));
    hash *= 1099511628211ull;
  }
  // The multiply leaves the low bits, which pick the slot, poorly mixed for
  // names that differ only in their last characters: mix them in.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace

std::size_t RegistryData::NameIndex::Find(const std::vector<RegistryValue>& values,
                                          std::string_view name) const {
  if (slots_.empty()) return kNone;
  const auto hash = static_cast<std::uint32_t>(HashNoCase(name));
  // The size is 16 or a doubling of it, so a power of two, and `& mask` gives the remainder by the
  // size.
  const std::size_t mask = slots_.size() - 1;
  // Linear probing: with 16 slots and a hash ending in hex f, slots 15, 0, 1 and so on are tried.
  // A free slot proves the name absent, because entries are not removed singly from a table;
  // Reindex builds new ones.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.position == 0) return kNone;
    // The name is looked at only when its hash matches.
    if (slot.hash == hash && EqualsNoCase(values[slot.position - 1].name, name)) {
      return slot.position - 1;
    }
  }
}

void RegistryData::NameIndex::Place(Slot slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots_[at].position != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void RegistryData::NameIndex::Add(const std::vector<RegistryValue>& values, std::size_t position) {
  // At most half full, so that a probe ends soon at a free slot.
  if ((count_ + 1) * 2 > slots_.size()) {
    // Eight names fill 16 slots to the half; the ninth gives 9 * 2 = 18 > 16 and the table grows
    // to 32. The stored hashes are enough to place the old entries again, without reading a name.
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    for (const Slot& slot : old) {
      if (slot.position != 0) Place(slot);
    }
  }
  Place(Slot{static_cast<std::uint32_t>(position + 1),
             static_cast<std::uint32_t>(HashNoCase(values[position].name))});
  ++count_;
}

std::size_t RegistryData::KeyIndex(std::string_view path) const {
  auto it = keyIndex_.find(UpperCase(path));
  return it == keyIndex_.end() ? keys_.size() : it->second;
}

RegistryKey* RegistryData::FindKey(std::string_view path) {
  const std::size_t at = KeyIndex(path);
  return at < keys_.size() ? &keys_[at] : nullptr;
}

const RegistryKey* RegistryData::FindKey(std::string_view path) const {
  const std::size_t at = KeyIndex(path);
  return at < keys_.size() ? &keys_[at] : nullptr;
}

std::string RegistryData::TreeName(std::uint32_t parent, std::string_view name) {
  std::string entry(sizeof parent, '\0');
  std::memcpy(entry.data(), &parent, sizeof parent);
  for (char c : name) entry += Upper(c);
  return entry;
}

// Has to be called for positions in rising order without gaps, because valueIndex_ grows at its
// end and its element `at` must belong to keys_[at].
void RegistryData::IndexKey(std::size_t at) {
  const RegistryKey& key = keys_[at];
  std::uint32_t node = 0;
  std::string_view rest = key.path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('\\');
    // emplace leaves an existing entry alone, so shared ancestors keep their node. In a new tree
    // "SYSTEM\Enum" makes SYSTEM node 1 and ENUM node 2; "SYSTEM\Setup" then finds node 1 and adds
    // SETUP as node 3.
    auto [it, added] = tree_.emplace(TreeName(node, rest.substr(0, slash)), nextNode_);
    if (added) ++nextNode_;
    node = it->second;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  keyIndex_.emplace(UpperCase(key.path), at);
  NameIndex& values = valueIndex_.emplace_back();
  // Names are unique within a key (SetValue replaces), so each is added once.
  for (std::size_t i = 0; i < key.values.size(); ++i) values.Add(key.values, i);
}

void RegistryData::Reindex() {
  keyIndex_.clear();
  valueIndex_.clear();
  tree_.clear();
  nextNode_ = 1;
  for (std::size_t at = 0; at < keys_.size(); ++at) IndexKey(at);
}

std::size_t RegistryData::MakeKeyAt(std::string_view path) {
  const std::size_t at = KeyIndex(path);
  if (at < keys_.size()) return at;
  // Ancestors get no element of their own: after "A\B" is made, HasKey("A") is true through tree_,
  // though keys_ may hold no "A".
  keys_.push_back(RegistryKey{std::string(path), {}});
  IndexKey(keys_.size() - 1);
  return keys_.size() - 1;
}

bool RegistryData::HasKey(std::string_view path) const {
  if (path.empty()) return true;
  std::uint32_t node = 0;
  for (;;) {
    const std::size_t slash = path.find('\\');
    const std::string_view name = path.substr(0, slash);
    if (name.empty()) return false;  // "A\\B", "A\", "\A" name no key
    const auto it = tree_.find(TreeName(node, name));
    if (it == tree_.end()) return false;
    if (slash == std::string_view::npos) return true;
    node = it->second;
    path.remove_prefix(slash + 1);
  }
}

// The result points into keys_ and is good until the registry is next changed. A key present only
// as an ancestor gives null.
const RegistryValue* RegistryData::FindValue(std::string_view keyPath,
                                             std::string_view name) const {
  const std::size_t at = KeyIndex(keyPath);
  if (at >= keys_.size()) return nullptr;
  const std::size_t position = valueIndex_[at].Find(keys_[at].values, name);
  return position == NameIndex::kNone ? nullptr : &keys_[at].values[position];
}

void RegistryData::SetValue(std::string_view keyPath, RegistryValue value) {
  SetValueAt(MakeKeyAt(keyPath), std::move(value));
}

void RegistryData::SetValueAt(std::size_t at, RegistryValue value) {
  RegistryKey& key = keys_[at];
  const std::size_t position = valueIndex_[at].Find(key.values, value.name);
  if (position != NameIndex::kNone) {
    // The table needs no change: the position stays, and a name that differs at most in case has
    // the same hash. The new value's spelling of the name replaces the old.
    key.values[position] = std::move(value);
    return;
  }
  // The value goes in first, because Add reads its name from key.values to hash it.
  key.values.push_back(std::move(value));
  valueIndex_[at].Add(key.values, key.values.size() - 1);
}

// Deleting is rare (the driver's stand-in, tests): the indexes are made anew.
bool RegistryData::DeleteValue(std::string_view keyPath, std::string_view name) {
  RegistryKey* key = FindKey(keyPath);
  if (key == nullptr) return false;
  const bool deleted = std::erase_if(key->values, [&](const RegistryValue& v) {
                         return EqualsNoCase(v.name, name);
                       }) > 0;
  if (deleted) Reindex();
  return deleted;
}

bool RegistryData::DeleteKey(std::string_view keyPath) {
  const bool deleted = std::erase_if(keys_, [&](const RegistryKey& key) {
                         return EqualsNoCase(key.path, keyPath) || IsBelow(key.path, keyPath);
                       }) > 0;
  // Rebuilding also drops ancestors that were there through the removed keys alone: with "A\B" as
  // the one key, deleting it makes HasKey("A") false.
  if (deleted) Reindex();
  return deleted;
}

}  // namespace norvane::platform
