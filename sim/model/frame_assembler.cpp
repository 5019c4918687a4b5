/*
 * Gathers incoming bytes into a single reused buffer and checks a finished frame by its start
 * byte, number pair and 8-bit sum. Feed alone starts and finishes a frame, while FeedBody only
 * fills the middle. The finished frame stays in the buffer until the next one overwrites it, so
 * the caller must use it before feeding more.
 */
#include "sim/model/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace norvane::sim {

const char* FrameFaultName(FrameFault fault) {
  switch (fault) {
    case FrameFault::kNone:
      return "none";
    case FrameFault::kStartByte:
      return "start byte";
    case FrameFault::kComplement:
      return "complement";
    case FrameFault::kChecksum:
      return "checksum";
  }
  return "?";
}

FrameFault Frame::Check() const {
  if (raw[0] != kSoh) return FrameFault::kStartByte;
  if (static_cast<std::uint8_t>(raw[1] + raw[2]) != 0xFF) return FrameFault::kComplement;
  // The sum covers the data field only; the start and number bytes rely on the two checks above.
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < kDataField; ++i) sum = static_cast<std::uint8_t>(sum + raw[3 + i]);
  if (sum != raw[kFrameSize - 1]) return FrameFault::kChecksum;
  return FrameFault::kNone;
}

FrameAssembler::Event FrameAssembler::Feed(std::uint8_t byte) {
  if (filled_ == 0) {
    if (byte == kEot) return Event::kEnd;
    if (byte != kSoh && byte != kStx) return Event::kNoise;
  }
  frame_.raw[filled_++] = byte;
  if (filled_ < kFrameSize) return Event::kNone;
  filled_ = 0;
  return Event::kFrame;
}

std::size_t FrameAssembler::FeedBody(const std::uint8_t* data, std::size_t size) {
  if (filled_ == 0) return 0;
  const std::size_t taken = std::min(size, kFrameSize - 1 - filled_);
  std::memcpy(frame_.raw.data() + filled_, data, taken);
  filled_ += taken;
  return taken;
}

}  // namespace norvane::sim
