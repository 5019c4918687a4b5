/*
 * Fills a 128-byte block with spaces and then writes each field over them at its fixed offset, so
 * what a field leaves unused stays blank.
 */
#include "protocol/command_header.h"

#include <algorithm>

#include "package/image_header.h"

namespace norvane::protocol {
namespace {

constexpr std::size_t kVersionOffset = 64;
constexpr std::size_t kTagOffset = 92;
constexpr std::size_t kTagSize = 4;
constexpr std::size_t kStartAddressOffset = 96;  // "SADR", then its 32-bit word
constexpr std::size_t kEndAddressOffset = 104;   // "EADR", then its 32-bit word
constexpr std::size_t kCommandOffset = 112;

// Does no bounds check: offset plus text length must stay within the 128 bytes.
void Put(CommandHeader& header, std::size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), header.begin() + offset);
}

void PutZeroWord(CommandHeader& header, std::size_t offset) {
  std::fill_n(header.begin() + offset, 4, 0);
}

}  // namespace

CommandHeader BuildCommandHeader(std::string_view tag, bool reset) {
  CommandHeader header;
  header.fill(' ');
  Put(header, 0, std::string_view(package::IMAGE_ID_TEXT, package::kImageIdLength));
  Put(header, kVersionOffset, kCommandVersion);
  // A tag shorter than 4 characters keeps its trailing spaces.
  Put(header, kTagOffset, tag.substr(0, kTagSize));
  Put(header, kStartAddressOffset, "SADR");
  PutZeroWord(header, kStartAddressOffset + 4);
  Put(header, kEndAddressOffset, "EADR");
  PutZeroWord(header, kEndAddressOffset + 4);
  const std::string_view command = reset ? kCommandReset : kCommandComplete;
  Put(header, kCommandOffset, command);
  // The NUL lands at 115 after "RST" and at 120 after "Complete".
  header[kCommandOffset + command.size()] = 0;
  return header;
}

}  // namespace norvane::protocol
