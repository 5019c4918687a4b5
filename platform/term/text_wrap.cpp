#include "platform/term/text_wrap.h"

#include "platform/term/display_width.h"

namespace norvane::platform::term {
namespace {

constexpr std::u32string_view kNoLineStart =
    U"、。，．,.)）」』】〕〉》］｝!！?？:：;"
    U"；ー～ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・゛゜％%";
constexpr std::u32string_view kNoLineEnd = U"(（「『【〔〈《［｛";

bool IsWordChar(char32_t code) {
  return code > 0x20 && code < 0x7F;
}

bool IsSpace(char32_t code) {
  return code == U' ' || code == U'\t' || code == 0x3000;
}

// May a line break just before glyph `i`?
bool BreakAllowedBefore(const std::vector<Glyph>& g, std::size_t i) {
  if (i == 0 || i >= g.size()) return true;
  if (IsSpace(g[i].code) || IsSpace(g[i - 1].code)) return true;
  if (IsLineStartForbidden(g[i].code)) return false;
  if (kNoLineEnd.find(g[i - 1].code) != std::u32string_view::npos) return false;
  if (IsWordChar(g[i - 1].code) && IsWordChar(g[i].code)) return false;
  return true;
}

std::string Join(const std::vector<Glyph>& g, std::size_t from, std::size_t to) {
  // Trailing spaces of a broken line are not shown.
  while (to > from && IsSpace(g[to - 1].code)) --to;
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += g[i].bytes;
  return out;
}

void WrapParagraph(std::string_view paragraph, int columns, std::vector<std::string>& lines) {
  const std::vector<Glyph> g = SplitGlyphs(paragraph);
  if (g.empty()) {
    lines.emplace_back();
    return;
  }
  std::size_t start = 0;
  while (start < g.size()) {
    // The furthest end that fits, at least one character.
    std::size_t end = start;
    int width = 0;
    while (end < g.size() && (end == start || width + g[end].width <= columns)) {
      width += g[end].width;
      ++end;
    }
    if (end < g.size()) {
      // Step back to the last place where the line may break; where there is
      // none (one long word), the line breaks where it is full.
      std::size_t cut = end;
      while (cut > start + 1 && !BreakAllowedBefore(g, cut)) --cut;
      if (BreakAllowedBefore(g, cut)) end = cut;
    }
    lines.push_back(Join(g, start, end));
    start = end;
    // A line never starts with the spaces at which it broke.
    while (start < g.size() && IsSpace(g[start].code)) ++start;
  }
}

}  // namespace

bool IsLineStartForbidden(char32_t code) {
  return kNoLineStart.find(code) != std::u32string_view::npos;
}

std::vector<std::string> WrapText(std::string_view utf8, int columns) {
  return WrapText(utf8, columns, nullptr);
}

std::vector<std::string> WrapText(std::string_view utf8, int columns,
                                  std::vector<int>* paragraphStarts) {
  std::vector<std::string> lines;
  if (paragraphStarts != nullptr) paragraphStarts->clear();
  if (columns <= 0) return lines;
  std::size_t pos = 0;
  while (true) {
    if (paragraphStarts != nullptr) paragraphStarts->push_back(static_cast<int>(lines.size()));
    const std::size_t stop = utf8.find_first_of("\r\n", pos);
    WrapParagraph(
        utf8.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos),
        columns, lines);
    if (stop == std::string_view::npos) break;
    pos = stop + 1;
    if (utf8[stop] == '\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
    if (pos >= utf8.size()) break;  // a final line end opens no empty line
  }
  return lines;
}

}  // namespace norvane::platform::term
