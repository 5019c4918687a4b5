// Gathers the loader's input into block frames. Outside a frame, SOH (and the
// 1K start byte STX, which this loader refuses once the frame is complete)
// begins one; the end byte stands alone; anything else is noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/wire.h"

namespace norvane::sim {

enum class FrameFault { kNone, kStartByte, kComplement, kChecksum };
const char* FrameFaultName(FrameFault fault);

struct Frame {
  std::array<std::uint8_t, kFrameSize> raw{};

  std::uint8_t number() const { return raw[1]; }
  const std::uint8_t* data() const { return raw.data() + 3; }
  FrameFault Check() const;
};

class FrameAssembler {
 public:
  enum class Event { kNone, kFrame, kEnd, kNoise };

  Event Feed(std::uint8_t byte);
  // Takes bytes of a frame that has begun, up to but not including its last
  // byte, and returns how many it took (none outside a frame). They cannot
  // complete the frame, so taking them together is taking them one by one.
  std::size_t FeedBody(const std::uint8_t* data, std::size_t size);
  bool InFrame() const { return filled_ > 0; }
  const Frame& frame() const { return frame_; }
  void Reset() { filled_ = 0; }

 private:
  Frame frame_;
  std::size_t filled_ = 0;
};

}  // namespace norvane::sim
