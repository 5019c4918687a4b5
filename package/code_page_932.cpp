/*
 * Walks the text by whole characters, comparing only at their starts.
 */
#include "package/code_page_932.h"

namespace norvane::package {

std::optional<std::size_t> FindText932(std::string_view text, std::string_view literal) {
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, literal.size(), literal) == 0) return i;
    const bool pair = IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    i += pair ? 2 : 1;
  }
  // The loop never runs on an empty text.
  if (literal.empty() && text.empty()) return 0;
  return std::nullopt;
}

}  // namespace norvane::package
