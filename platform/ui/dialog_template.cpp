/*
 * Converts dialog templates to and from a compact little-endian byte form and loads them from
 * RT_DIALOG resources. Serializing appends fields through a Writer; parsing takes them back
 * through a bounds-checked Reader whose first failure sticks, so most fields are read without a
 * check and the verdict falls at the end. The two functions must list the fields in the same
 * order, and a change of layout needs a new version number.
 */
#include "platform/ui/dialog_template.h"

#include <cstdint>
#include <cstring>

#include "platform/ui/ui_errors.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

constexpr char kMagic[4] = {'N', 'D', 'L', 'G'};
constexpr std::uint16_t kVersion = 1;

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(v); }
  // Low byte first whatever the host's byte order: 0x1234 is written as 34 12.
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void Text(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  std::vector<BYTE> Take() { return std::move(out_); }

 private:
  std::vector<BYTE> out_;
};

// Every read checks the bytes left; after the first failure all reads fail.
class Reader {
 public:
  explicit Reader(std::span<const BYTE> data) : data_(data) {}
  bool ok() const { return ok_; }
  // True only if no read has failed and no byte is left over.
  bool AtEnd() const { return ok_ && pos_ == data_.size(); }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
  }
  std::uint16_t U16() {
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated; 34 12 must give 0x1234.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::string Text() {
    const std::uint32_t n = U32();
    // The length comes from the data, so it is checked before the string is allocated; a length of
    // 0xFFFFFFFF in a short buffer just fails the reader.
    if (!Need(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  bool Magic() {
    if (!Need(sizeof kMagic)) return false;
    const bool same = std::memcmp(data_.data() + pos_, kMagic, sizeof kMagic) == 0;
    pos_ += sizeof kMagic;
    return same;
  }

 private:
  bool Need(std::size_t n) {
    // Comparing with the bytes left avoids an overflow in pos_ + n. The subtraction cannot wrap,
    // since pos_ only advances after a successful check.
    if (ok_ && n <= data_.size() - pos_) return true;
    ok_ = false;
    return false;
  }
  std::span<const BYTE> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Relies on the kinds being consecutive from Static to Animation; a kind added outside that range
// would be refused by the parser.
bool KnownKind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(ControlKind::Static) &&
         kind <= static_cast<std::uint8_t>(ControlKind::Animation);
}

}  // namespace

std::vector<BYTE> SerializeDialogTemplate(const DialogTemplate& dialog) {
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.U16(kVersion);
  w.U16(dialog.id);
  w.U32(dialog.style);
  w.U32(dialog.exStyle);
  w.I16(dialog.x);
  w.I16(dialog.y);
  w.I16(dialog.cx);
  w.I16(dialog.cy);
  w.U16(dialog.pointSize);
  w.Text(dialog.caption);
  w.Text(dialog.fontName);
  w.U16(static_cast<std::uint16_t>(dialog.controls.size()));
  for (const ControlTemplate& c : dialog.controls) {
    w.U8(static_cast<std::uint8_t>(c.kind));
    w.U32(static_cast<std::uint32_t>(c.id));
    w.U32(c.style);
    w.U32(c.exStyle);
    w.I16(c.x);
    w.I16(c.y);
    w.I16(c.cx);
    w.I16(c.cy);
    w.Text(c.text);
  }
  return w.Take();
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> data) {
  Reader r(data);
  // The order counts: the version is read only after the magic has matched and moved the position
  // past it.
  if (!r.Magic() || r.U16() != kVersion || !r.ok()) return std::nullopt;
  DialogTemplate d;
  d.id = r.U16();
  d.style = r.U32();
  d.exStyle = r.U32();
  d.x = r.I16();
  d.y = r.I16();
  d.cx = r.I16();
  d.cy = r.I16();
  d.pointSize = r.U16();
  d.caption = r.Text();
  d.fontName = r.Text();
  const std::uint16_t count = r.U16();
  // Testing ok() ends the loop soon after the data runs out, so a large count in a short buffer
  // does not add thousands of empty controls.
  for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
    ControlTemplate c;
    const std::uint8_t kind = r.U8();
    if (!KnownKind(kind)) return std::nullopt;
    c.kind = static_cast<ControlKind>(kind);
    // The id is signed: -1 is stored as 0xFFFFFFFF and comes back as -1.
    c.id = static_cast<int>(static_cast<std::int32_t>(r.U32()));
    c.style = r.U32();
    c.exStyle = r.U32();
    c.x = r.I16();
    c.y = r.I16();
    c.cx = r.I16();
    c.cy = r.I16();
    c.text = r.Text();
    d.controls.push_back(std::move(c));
  }
  // Catches every failed read above as well as trailing bytes, so a partly filled template is
  // never returned.
  if (!r.AtEnd() || d.cx < 0 || d.cy < 0) return std::nullopt;
  return d;
}

// Each way to fail leaves its own last error: no such resource, no data behind it, or bytes that
// do not parse.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCSTR name) {
  HRSRC resource = FindResource(instance, name, RT_DIALOG);
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
  if (data == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  auto dialog = ParseDialogTemplate({data, SizeofResource(instance, resource)});
  if (!dialog) SetLastError(ERROR_INVALID_DATA);
  return dialog;
}

}  // namespace norvane::platform
