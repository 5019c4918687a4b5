/*
 * Builds the header by filling it with spaces and laying the fixed fields over them.
 */
#include "sim/model/command_header.h"

#include <algorithm>

namespace norvane::sim {

namespace {

// Checks no bounds: the caller must see that the text fits.
void Put(HeaderBytes& header, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

HeaderBytes CommandHeader(std::string_view tag, std::string_view word) {
  HeaderBytes header;
  header.fill(' ');
  Put(header, 0, kIdText);
  Put(header, kVersionFieldOffset, kHeaderVersionField);
  Put(header, kTagOffset, tag.substr(0, 4));
  Put(header, kStartAddressTagOffset, "SADR");
  WriteLe32(header.data() + kAddressOffset, 0);
  Put(header, kEndAddressTagOffset, "EADR");
  WriteLe32(header.data() + kSizeOffset, 0);
  Put(header, kCommandWordOffset, word);
  // The word starts at 112 and its NUL must stay inside the 128 bytes, so it may have at most 15
  // characters.
  header[kCommandWordOffset + word.size()] = 0;
  return header;
}

}  // namespace norvane::sim
