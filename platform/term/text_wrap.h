// Wraps text into lines of a given display width, the way Japanese text is
// set: a line may break between any two full-width characters, but never
// inside a word of Latin letters or digits, never before a closing mark such
// as "、" or "。" (no line starts with one) and never after an opening bracket.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvane::platform::term {

// `utf8` may hold CR LF, LF or CR line ends; each starts a new line. Lines are
// at most `columns` wide, except where a single character is wider than that.
// Spaces where a line breaks are dropped.
std::vector<std::string> WrapText(std::string_view utf8, int columns);
// The same, and the index in the result of the first line of each of the
// text's own lines (an edit box counts its lines so, the screen the wrapped ones).
std::vector<std::string> WrapText(std::string_view utf8, int columns,
                                  std::vector<int>* paragraphStarts);

// True for the characters that must not start a line.
bool IsLineStartForbidden(char32_t code);

}  // namespace norvane::platform::term
