/*
 * Turns a terminal's byte stream into input events. Feed appends new bytes to pending_ and hands
 * the unread rest to ParseOne again and again; each Step says how many bytes it used and whether
 * they made an event. ParseOne picks a branch by the first bytes: ParseCsi for ESC [, FinalKey for
 * ESC O, ParsePlain for ordinary characters. When a Step asks for more, the loop stops and the
 * tail stays in pending_ until the next Feed, or until Flush forces it out.
 */
#include "platform/term/input_parser.h"

#include <cstdlib>

#include "platform/win/messages.h"

namespace norvane::platform::term {
namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is not one the terminal sends: drop it.
constexpr std::size_t kLongestSequence = 32;

enum class Outcome { kEvent, kNothing, kNeedMore };

struct Step {
  Outcome outcome = Outcome::kNothing;
  std::size_t consumed = 0;
  InputEvent event;
};

InputEvent Key(int code) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.code = code;
  return e;
}

InputEvent Char(int code) {
  InputEvent e;
  e.kind = InputEvent::Kind::kChar;
  e.code = code;
  return e;
}

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
void ApplyModifiers(InputEvent& e, int parameter) {
  // An absent parameter reads as 0 and a plain key as 1, so neither sets a flag; 5 gives bits 4,
  // which is Ctrl alone.
  if (parameter < 2) return;
  const int bits = parameter - 1;
  e.shift = e.shift || (bits & 1) != 0;
  e.alt = e.alt || (bits & 2) != 0 || (bits & 8) != 0;
  e.ctrl = e.ctrl || (bits & 4) != 0;
}

// Gives one more value than there are semicolons, so the result holds at least one element and
// p[0] can be read even for an empty text. A missing number is 0: ";5" gives 0 and 5.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      // Capping at each digit keeps the next multiplication by ten well inside int, however many
      // digits arrive.
      if (value > 100000) value = 100000;
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : 0);
  return values;
}

// The numbers skip 16 and 22, hence three ranges with a base of their own: 15 is F5, 17 is F6 and
// 23 is F11. 0 means no key.
int TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kKeyHome;
    case 2:
      return kKeyInsert;
    case 3:
      return kKeyDelete;
    case 4:
    case 8:
      return kKeyEnd;
    case 5:
      return VK_PRIOR;
    case 6:
      return VK_NEXT;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kKeyF1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kKeyF1 + 5 + (number - 17);
    case 23:
    case 24:
      return kKeyF1 + 10 + (number - 23);
    default:
      return 0;
  }
}

int FinalKey(char final) {
  switch (final) {
    case 'A':
      return VK_UP;
    case 'B':
      return VK_DOWN;
    case 'C':
      return VK_RIGHT;
    case 'D':
      return VK_LEFT;
    case 'H':
      return kKeyHome;
    case 'F':
      return kKeyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kKeyF1 + (final - 'P');
    default:
      return 0;
  }
}

// CSI: ESC [ parameters intermediates final. `s` starts at the ESC.
Step ParseCsi(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 &&
         static_cast<unsigned char>(s[i]) <= 0x3F) {
    ++i;
  }
  // No final byte yet: wait for it, but only up to the length limit, or an unfinished sequence
  // would hold up the input after it.
  if (i >= s.size()) {
    return {s.size() > kLongestSequence ? Outcome::kNothing : Outcome::kNeedMore,
            s.size() > kLongestSequence ? s.size() : 0,
            {}};
  }
  const char final = s[i];
  const std::size_t consumed = i + 1;
  if (static_cast<unsigned char>(final) < 0x40 || static_cast<unsigned char>(final) > 0x7E) {
    return {Outcome::kNothing, consumed, {}};  // not a sequence: drop what was seen
  }
  const std::string_view body = s.substr(2, i - 2);
  if (!body.empty() && body[0] == '<' && (final == 'M' || final == 'm')) {
    const std::vector<int> p = Parameters(body.substr(1));
    if (p.size() < 3) return {Outcome::kNothing, consumed, {}};
    const int button = p[0];
    // Only the left button's press and release; no motion, no wheel.
    if ((button & ~(4 | 8 | 16)) != 0) return {Outcome::kNothing, consumed, {}};
    InputEvent e;
    e.kind = InputEvent::Kind::kMouse;
    // Reports count cells from 1, so "<16;5;3M" is a Ctrl press at column 4, row 2. A reported 0
    // stays 0 and does not go negative.
    e.column = p[1] > 0 ? p[1] - 1 : 0;
    e.row = p[2] > 0 ? p[2] - 1 : 0;
    e.press = final == 'M';
    e.shift = (button & 4) != 0;
    e.alt = (button & 8) != 0;
    e.ctrl = (button & 16) != 0;
    return {Outcome::kEvent, consumed, e};
  }
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) {
    return {Outcome::kNothing, consumed, {}};  // private replies we never asked for
  }
  const std::vector<int> p = Parameters(body);
  if (final == 'Z') {
    InputEvent e = Key(VK_TAB);
    e.shift = true;
    return {Outcome::kEvent, consumed, e};
  }
  const int code = final == '~' ? TildeKey(p[0]) : FinalKey(final);
  if (code == 0) return {Outcome::kNothing, consumed, {}};
  InputEvent e = Key(code);
  if (p.size() >= 2) ApplyModifiers(e, p[1]);
  return {Outcome::kEvent, consumed, e};
}

// The length of the UTF-8 sequence starting with `lead`; 0 for a bad lead.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Step ParsePlain(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  switch (b) {
    case '\t':
      return {Outcome::kEvent, 1, Key(VK_TAB)};
    case '\r':
    case '\n':
      return {Outcome::kEvent, 1, Key(VK_RETURN)};
    case 0x7F:
    case 0x08:
      return {Outcome::kEvent, 1, Key(VK_BACK)};
    case 0x00:
      return {Outcome::kNothing, 1, {}};
    default:
      break;
  }
  // Tab, Enter and Backspace were taken above, so Ctrl+I, Ctrl+M and Ctrl+H never come out as
  // letters; 0x03 becomes 'C' with ctrl set.
  if (b < 0x20) {
    // Ctrl with a letter, or with \ ] ^ _ (0x1C to 0x1F).
    InputEvent e = Char(b + 0x40);
    e.ctrl = true;
    return {Outcome::kEvent, 1, e};
  }
  if (b < 0x80) return {Outcome::kEvent, 1, Char(b)};
  const int length = Utf8Length(b);
  if (length == 0) return {Outcome::kNothing, 1, {}};
  if (s.size() < static_cast<std::size_t>(length)) return {Outcome::kNeedMore, 0, {}};
  // The mask keeps the payload bits of the lead byte: E3 81 82 starts as 3, becomes 0xC1 and ends
  // as 0x3042.
  int code = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[static_cast<std::size_t>(k)]);
    // Only the k bytes before the misfit are dropped, so the misfit is read afresh: E3 41 still
    // yields 'A'.
    if ((next & 0xC0) != 0x80) return {Outcome::kNothing, static_cast<std::size_t>(k), {}};
    code = (code << 6) | (next & 0x3F);
  }
  return {Outcome::kEvent, static_cast<std::size_t>(length), Char(code)};
}

Step ParseOne(std::string_view s) {
  if (s[0] != kEsc) return ParsePlain(s);
  if (s.size() < 2) return {Outcome::kNeedMore, 0, {}};
  if (s[1] == '[') return ParseCsi(s);
  if (s[1] == 'O') {
    if (s.size() < 3) return {Outcome::kNeedMore, 0, {}};
    const int code = FinalKey(s[2]);
    if (code == 0) return {Outcome::kNothing, 3, {}};
    return {Outcome::kEvent, 3, Key(code)};
  }
  // Only the first ESC is used up, as the second may open a sequence of its own.
  if (s[1] == kEsc) return {Outcome::kEvent, 1, Key(VK_ESCAPE)};
  // ESC before a key is that key with Alt.
  Step inner = ParsePlain(s.substr(1));
  // consumed is still 0 here, so the ESC waits together with the incomplete character and Alt is
  // not lost.
  if (inner.outcome == Outcome::kNeedMore) return inner;
  inner.consumed += 1;
  if (inner.outcome == Outcome::kEvent) inner.event.alt = true;
  return inner;
}

}  // namespace

void InputParser::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const Step step = ParseOne(std::string_view(pending_).substr(pos));
    if (step.outcome == Outcome::kNeedMore) break;
    if (step.outcome == Outcome::kEvent) out.push_back(step.event);
    pos += step.consumed > 0 ? step.consumed : 1;
  }
  pending_.erase(0, pos);
}

void InputParser::Flush(std::vector<InputEvent>& out) {
  while (!pending_.empty()) {
    if (pending_[0] == kEsc) {
      out.push_back(Key(VK_ESCAPE));
    }
    pending_.erase(0, 1);  // an incomplete sequence or character: drop its first byte
    if (!pending_.empty()) {
      // Feed appends to pending_, so the tail is moved out before it is parsed anew. A held "ESC
      // [" thus comes out as Escape and then '['. One byte goes in each round, so the loop ends
      // even if Feed holds something back again.
      std::string rest;
      rest.swap(pending_);
      Feed(rest, out);
    }
  }
}

}  // namespace norvane::platform::term
