#include "protocol/block_frame.h"

#include <algorithm>
#include <numeric>

namespace norvane::protocol {

BlockFrame BuildBlockFrame(const std::uint8_t* payload, std::uint8_t number, std::uint32_t length) {
  BlockFrame frame;
  frame[0] = kStartByte;
  frame[1] = number;
  frame[2] = static_cast<std::uint8_t>(~number);
  std::uint8_t* field = frame.data() + 3;
  std::fill(field, field + kBlockDataSize, kPadByte);
  if (payload != nullptr) std::copy_n(payload, std::min(length, kBlockDataSize), field);
  frame[kBlockFrameSize - 1] =
      static_cast<std::uint8_t>(std::accumulate(field, field + kBlockDataSize, 0u) & 0xFF);
  return frame;
}

}  // namespace norvane::protocol
