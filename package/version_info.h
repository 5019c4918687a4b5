// A version text ("... Version 2 Revision 15 Release 3 $Change: 4711 $ ...")
// read into three numbers and a model mark, ordered, and shown as "2-15".
#pragma once

#include <cstdint>
#include <string>

namespace norvane::package {

inline constexpr std::int32_t MODEL_MARK = 3;  // the text names "HV82TL"

class VersionInfo {
 public:
  VersionInfo() = default;
  explicit VersionInfo(const char* text) { Parse(text); }
  explicit VersionInfo(const std::string& text) { Parse(text); }

  // Replaces every field from `text`, a NUL-terminated text in code page 932
  // (nullptr reads as empty). Never fails: what cannot be read becomes 0, and
  // numbers beyond the 32-bit range are clamped to it.
  void Parse(const char* text);
  void Parse(const std::string& text) { Parse(text.c_str()); }

  std::int32_t GetModel() const { return model; }
  std::int32_t GetVersion() const { return version; }
  std::int32_t GetRevision() const { return revision; }
  std::int32_t GetRelease() const { return release; }

  // Positive when this version is newer than `other`, negative when older, 0
  // when version, revision and release are equal; the model takes no part.
  int Compare(const VersionInfo& other) const;

  // "version-revision" ("%d-%d"), replacing the contents of `out`.
  void GetDisplayText(std::string& out) const;

 private:
  std::int32_t version = 0;
  std::int32_t revision = 0;
  std::int32_t release = 0;
  std::int32_t model = 0;
};

}  // namespace norvane::package
