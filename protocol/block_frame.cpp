#include "protocol/block_frame.h"

#include <algorithm>

namespace norvane::protocol {

BlockFrame BuildBlockFrame(const std::uint8_t* payload, std::uint8_t number, std::uint32_t length) {
  BlockFrame frame;
  frame[0] = kStartByte;
  frame[1] = number;
  frame[2] = static_cast<std::uint8_t>(~number);
  std::uint8_t* field = frame.data() + 3;
  // Padding only after the payload: a full block is one copy and one sum.
  const std::uint32_t taken = payload != nullptr ? std::min(length, kBlockDataSize) : 0;
  std::copy_n(payload, taken, field);
  std::fill(field + taken, field + kBlockDataSize, kPadByte);
  std::uint8_t sum = 0;  // modulo 256 as it goes
  for (std::uint32_t i = 0; i < kBlockDataSize; ++i)
    sum = static_cast<std::uint8_t>(sum + field[i]);
  frame[kBlockFrameSize - 1] = sum;
  return frame;
}

}  // namespace norvane::protocol
