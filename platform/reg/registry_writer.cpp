#include "platform/reg/registry_writer.h"

#include <strings.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {

namespace {

constexpr char kSignature[] = "REGEDIT4";

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The value name a line defines ("Port000" for "Port000"="COM5"), if any.
std::optional<std::string> NameOf(const std::string& line) {
  if (line.size() < 2 || line[0] != '"') return std::nullopt;
  std::string name;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      name.push_back(line[++i]);
    } else if (line[i] == '"') {
      return name;
    } else {
      name.push_back(line[i]);
    }
  }
  return std::nullopt;
}

std::optional<std::string> StringValueOf(const std::string& line) {
  // "name"="value": the value starts after the name's closing quote and '='.
  std::size_t i = 1;
  while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
  if (i + 2 >= line.size() || line[i + 1] != '=' || line[i + 2] != '"') return std::nullopt;
  std::string value;
  for (i += 3; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      value.push_back(line[++i]);
    } else if (line[i] == '"') {
      return value;
    } else {
      value.push_back(line[i]);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<RegistryWriter> RegistryWriter::Parse(const std::string& text, std::string* error) {
  RegistryWriter file;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kSignature) {
        *error = "not a REGEDIT4 file (first line is not REGEDIT4)";
        return std::nullopt;
      }
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      file.sections_.push_back(Section{line.substr(1, line.size() - 2), {}});
    } else if (!file.sections_.empty()) {
      file.sections_.back().lines.push_back(line);
    }
  }
  return file;
}

std::optional<RegistryWriter> RegistryWriter::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return RegistryWriter{};  // no registry yet
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  auto file = Parse(text.str(), error);
  if (!file) *error = path + ": " + *error;
  return file;
}

RegistryWriter::Section* RegistryWriter::Find(const std::string& key) {
  for (Section& s : sections_) {
    if (SameName(s.key, key)) return &s;
  }
  return nullptr;
}

const RegistryWriter::Section* RegistryWriter::Find(const std::string& key) const {
  return const_cast<RegistryWriter*>(this)->Find(key);
}

void RegistryWriter::SetString(const std::string& key, const std::string& name,
                               const std::string& value) {
  Section* section = Find(key);
  if (section == nullptr) {
    sections_.push_back(Section{key, {}});
    section = &sections_.back();
  }
  const std::string line = Quoted(name) + "=" + Quoted(value);
  for (std::string& existing : section->lines) {
    if (auto n = NameOf(existing); n && SameName(*n, name)) {
      existing = line;
      return;
    }
  }
  section->lines.push_back(line);
}

void RegistryWriter::Remove(const std::string& key, const std::string& name) {
  Section* section = Find(key);
  if (section == nullptr) return;
  std::erase_if(section->lines, [&](const std::string& line) {
    auto n = NameOf(line);
    return n && SameName(*n, name);
  });
  if (section->lines.empty()) {
    std::erase_if(sections_, [&](const Section& s) { return &s == section; });
  }
}

std::optional<std::string> RegistryWriter::GetString(const std::string& key,
                                                     const std::string& name) const {
  const Section* section = Find(key);
  if (section == nullptr) return std::nullopt;
  for (const std::string& line : section->lines) {
    if (auto n = NameOf(line); n && SameName(*n, name)) return StringValueOf(line);
  }
  return std::nullopt;
}

std::string RegistryWriter::Text() const {
  std::string text = std::string(kSignature) + "\n";
  for (const Section& s : sections_) {
    text += "\n[" + s.key + "]\n";
    for (const std::string& line : s.lines) text += line + "\n";
  }
  return text;
}

bool RegistryWriter::Save(const std::string& path, std::string* error) const {
  return ReplaceFile(path, Text(), error);
}

}  // namespace norvane::platform
