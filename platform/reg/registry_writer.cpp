/*
 * Edits registry text by byte offset instead of rebuilding it from parsed data. SetString and
 * Remove have FindValue scan the current text_ for the lines concerned, then cut or insert at the
 * offsets it returns. Those offsets fit only the text they were taken from, so each call scans
 * afresh. Load and Parse fill text_, and changes stay in memory until Save writes out what Text
 * returns. GetString parses the whole text into RegistryData instead.
 */
#include "platform/reg/registry_writer.h"

#include <algorithm>
#include <utility>

#include "platform/prefix/machine_prefix.h"
#include "platform/reg/registry_data.h"
#include "platform/reg/registry_file.h"

namespace norvane::platform {

namespace {

constexpr std::string_view kSignature = "REGEDIT4";

// Backslashes and quotes each get a backslash in front, so C:\a is written as "C:\\a".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

bool IsBlank(std::string_view raw) {
  for (char c : raw) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Skipped and refused key lines end a section too; otherwise the values below them would count
// towards the key before.
bool IsBoundary(RegistryLineKind kind) {
  return kind == RegistryLineKind::kKey || kind == RegistryLineKind::kSkippedKey ||
         kind == RegistryLineKind::kRefusedKey;
}

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Where the lines of one value of one key stand in the text, as the reader
// sees them.
struct ValuePlaces {
  std::vector<Range> definitions;  // every line that gives the value, in order
  std::size_t sectionEnd =
      std::string::npos;  // after the last non-blank line of the key's last section
  // The key's sections that hold nothing but the value's lines and blank
  // lines: from the blank lines before the key line to the key line's end.
  std::vector<Range> sectionsOnlyForValue;
};

// Key and name match without regard to case. With a blank line at byte 9, the key line at 10 to
// 30, its only value at 30 to 40 and a blank line after that, definitions holds {30,40},
// sectionEnd is 40 and sectionsOnlyForValue holds {9,30}.
ValuePlaces FindValue(std::string_view text, std::string_view keyPath, std::string_view name) {
  ValuePlaces places;
  bool inKey = false;
  bool onlyValue = false;
  Range keyLine;
  std::size_t blankRun = std::string::npos;  // where the blank lines before this one began
  const auto endSection = [&] {
    if (inKey && onlyValue) places.sectionsOnlyForValue.push_back(keyLine);
  };
  ScanRegistryText(text, [&](RegistryLine& line) {
    // The pointer difference is an offset only because raw is a view into text itself.
    const std::size_t begin = static_cast<std::size_t>(line.raw.data() - text.data());
    const std::size_t end = begin + line.raw.size();
    const bool blank = line.kind == RegistryLineKind::kOther && IsBlank(line.raw);
    if (IsBoundary(line.kind)) {
      endSection();
      inKey = line.kind == RegistryLineKind::kKey && EqualsNoCase(line.keyPath, keyPath);
      onlyValue = true;
      keyLine = Range{blankRun == std::string::npos ? begin : blankRun, end};
      if (inKey) places.sectionEnd = end;
    } else if (inKey && line.kind == RegistryLineKind::kValue &&
               EqualsNoCase(line.value->name, name)) {
      places.definitions.push_back(Range{begin, end});
      places.sectionEnd = end;
    } else if (inKey && !blank) {
      // A comment or another value is enough to keep the section's key line when Remove runs.
      onlyValue = false;
      places.sectionEnd = end;
    }
    blankRun = blank ? (blankRun == std::string::npos ? begin : blankRun) : std::string::npos;
  });
  // No key line follows the last section, so it is closed here.
  endSection();
  return places;
}

// `text` without the ranges (in order, not overlapping), with `insert` put
// in at `at` (npos: nowhere).
std::string Rebuilt(const std::string& text, const std::vector<Range>& cuts, std::size_t at,
                    const std::string& insert) {
  std::string out;
  out.reserve(text.size() + insert.size());
  // The cuts must ascend, since from only moves forward. Cutting {1,2} and {3,4} out of abcdef
  // with X put in at 4 gives acXef. A position strictly inside a cut is passed over and nothing is
  // inserted.
  std::size_t from = 0;
  for (const Range& cut : cuts) {
    if (at >= from && at <= cut.begin) {
      out.append(text, from, at - from);
      out += insert;
      from = at;
      at = std::string::npos;
    }
    out.append(text, from, cut.begin - from);
    from = cut.end;
  }
  if (at != std::string::npos && at >= from) {
    out.append(text, from, at - from);
    out += insert;
    from = at;
  }
  out.append(text, from, std::string::npos);
  return out;
}

// The first line decides for the whole text; without any newline the answer is \n.
std::string LineEndOf(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end != std::string::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::optional<RegistryWriter> RegistryWriter::Parse(std::string_view text, std::string* error) {
  const std::size_t end = text.find('\n');
  std::string_view first = text.substr(0, end);
  // Trailing blanks and the CR of a CRLF file are ignored, but the signature must match in case.
  while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t')) {
    first.remove_suffix(1);
  }
  if (!text.empty() && first != kSignature) {
    *error = "not a REGEDIT4 file (first line is not REGEDIT4)";
    return std::nullopt;
  }
  RegistryWriter file;
  file.text_.assign(text);
  return file;
}

std::optional<RegistryWriter> RegistryWriter::Load(const std::string& path, std::string* error) {
  std::string text;
  RegistryFileProblem problem = RegistryFileProblem::kNone;
  if (!ReadRegistryText(path, &text, nullptr, &problem)) {
    switch (problem) {
      case RegistryFileProblem::kMissing:
        return RegistryWriter{};  // no registry yet
      case RegistryFileProblem::kNotRegular:
        *error = path + " is not a regular file; it is left as it is";
        break;
      case RegistryFileProblem::kTooLarge:
        *error = path + " is larger than " + std::to_string(kMaxRegistryFileSize >> 20) +
                 " MiB; it is left as it is";
        break;
      default:
        *error = path + " could not be read whole; it is left as it is";
        break;
    }
    return std::nullopt;
  }
  auto file = Parse(text, error);
  if (!file) *error = path + ": " + *error + "; it is left as it is";
  return file;
}

void RegistryWriter::SetString(const std::string& key, const std::string& name,
                               const std::string& value) {
  const std::string_view keyPath = KeyPathBelowRoot(key);
  const ValuePlaces places = FindValue(text_, keyPath, name);
  std::string line = Quoted(name) + "=" + Quoted(value);
  if (!places.definitions.empty()) {
    // The last definition is the one read: it takes the new value in its
    // place, the earlier ones go.
    const Range last = places.definitions.back();
    const std::string_view old(text_.data() + last.begin, last.end - last.begin);
    // The new line takes over the old one's ending, or has none if the old one closed the file
    // without one. The view is into text_, so it is read before text_ is replaced.
    line += old.ends_with("\r\n") ? "\r\n" : old.ends_with("\n") ? "\n" : "";
    std::vector<Range> cuts = places.definitions;
    text_ = Rebuilt(text_, cuts, last.end, line);
    return;
  }
  const std::string eol = LineEndOf(text_);
  // An unfinished last line has to be closed first, or the added text would run on from it.
  const bool lastLineOpen = !text_.empty() && text_.back() != '\n';
  if (text_.empty()) text_ = std::string(kSignature) + eol;
  if (lastLineOpen) text_ += eol;
  if (places.sectionEnd != std::string::npos) {
    // Every line but the file's last ends in its line end: a section that
    // ended the file without one has it now.
    std::size_t at = places.sectionEnd;
    // If the section ended a 40-byte text, the added \n makes it 41 bytes and the insertion point
    // moves from 40 to 41. At 40 the value would be glued to the line before.
    if (lastLineOpen && at + eol.size() == text_.size()) at = text_.size();
    text_.insert(at, line + eol);
    return;
  }
  text_ += eol + "[" + key + "]" + eol + line + eol;
}

void RegistryWriter::Remove(const std::string& key, const std::string& name) {
  const ValuePlaces places = FindValue(text_, KeyPathBelowRoot(key), name);
  // Without a definition nothing is cut, so a section that was already empty stays.
  if (places.definitions.empty()) return;
  std::vector<Range> cuts = places.definitions;
  cuts.insert(cuts.end(), places.sectionsOnlyForValue.begin(), places.sectionsOnlyForValue.end());
  // When the key has several sections, key lines and values alternate in the text, while the
  // joined list has all the values first.
  std::sort(cuts.begin(), cuts.end(),
            [](const Range& a, const Range& b) { return a.begin < b.begin; });
  text_ = Rebuilt(text_, cuts, std::string::npos, {});
}

std::optional<std::string> RegistryWriter::GetString(const std::string& key,
                                                     const std::string& name) const {
  const RegistryData data = RegistryData::Parse(text_);
  const RegistryValue* value = data.FindValue(KeyPathBelowRoot(key), name);
  // Empty data is turned away here because the last byte, the string's terminator, is dropped
  // below.
  if (value == nullptr || value->type != REG_SZ || value->data.empty()) return std::nullopt;
  return std::string(value->data.begin(), value->data.end() - 1);
}

std::string RegistryWriter::Text() const {
  // Even an empty registry is saved with its signature line, which Parse asks of any text that is
  // not empty.
  return text_.empty() ? std::string(kSignature) + "\n" : text_;
}

bool RegistryWriter::Save(const std::string& path, std::string* error) const {
  return ReplaceFile(path, Text(), error);
}

}  // namespace norvane::platform
